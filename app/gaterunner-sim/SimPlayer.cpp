#include "SimPlayer.h"

namespace {

class IdlePlayer : public SimPlayer {
public:
    void BeforeFrame(engine::HeadlessRunner&) override {}
};

}  // namespace

std::unique_ptr<SimPlayer> MakeSimPlayer(const std::string& kind) {
    if (kind == "idle") return std::make_unique<IdlePlayer>();
    return nullptr;  // the bot plugs in here
}
