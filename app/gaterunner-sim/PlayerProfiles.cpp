/*
 * Keeps the skill table in one function-local static, built on the first call, and finds rows in
 * it by name.
 */
#include "PlayerProfiles.h"

const std::vector<PlayerProfile>& PlayerProfiles() {
    //                                    reaction  drag   finger  spread  leads  hesitation
    static const std::vector<PlayerProfile> profiles = {
        {"expert", 0.15f, 0.15f, 14, 0.1f, true, 0.0f},
        {"skilled", 0.25f, 0.3f, 10, 0.3f, true, 0.05f},
        {"average", 0.4f, 0.5f, 7, 0.6f, false, 0.1f},
        {"casual", 0.6f, 0.8f, 5, 1.0f, false, 0.2f},
    };
    return profiles;
}

const PlayerProfile* FindPlayerProfile(const std::string& name) {
    const std::string wanted = name.empty() ? "expert" : name;
    // The match is exact, so "Expert" gives nullptr; a found pointer stays valid because the table
    // is const.
    for (const PlayerProfile& p : PlayerProfiles())
        if (p.name == wanted) return &p;
    return nullptr;
}
