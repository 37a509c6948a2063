/*
 * Binds the two authored keys to the fields of a segment record.
 */
#include "game/bonus/BonusData.h"

#include "engine/content/Reflect.h"

void BonusData::Reflect(engine::RecordInfo<BonusData>& r) {
    r.Field("bonus", &BonusData::bonus).Field("material", &BonusData::material);
}
