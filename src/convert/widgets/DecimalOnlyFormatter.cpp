/*
 * Maps VCompressSettingModel's yes or no to Acceptable or Invalid, never Intermediate.
 */
#include "DecimalOnlyFormatter.h"

#include "VCompressSettingModel.h"

QValidator::State DecimalOnlyFormatter::validate(QString &input, int &) const
{
    return VCompressSettingModel::isAcceptableSizeText(input) ? Acceptable : Invalid;
}
