/*
 * Tests and changes bits of the automatic-field mask; a combined value such as 112 tests true only
 * when 16, 32 and 64 are all set.
 */
#include "tagEncodeParamEx.h"

bool IsAutomaticOfMask(std::uint32_t mask, std::uint32_t bit)
{
    return bit != 0 && (mask & bit) == bit;
}

bool IsAutomaticOfEncParam(const tagEncodeParamEx *param, std::uint32_t bit)
{
    return param && IsAutomaticOfMask(param->EncAutoFlag, bit);
}

void SetAutomaticOfEncParam(tagEncodeParamEx *param, std::uint32_t bit, bool automatic)
{
    if (!param)
        return;
    if (automatic)
        param->EncAutoFlag |= bit;
    else
        param->EncAutoFlag &= ~bit;
}
