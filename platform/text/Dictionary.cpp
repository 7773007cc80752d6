/*
 * Turns variants into text and truth values; a text is true only as the word "True", so "1" is
 * false.
 */
#include "Dictionary.h"

QString VariantToText(const QVariant& v)
{
    return v.toString();
}

bool VariantToBoolean(const QVariant& v)
{
    if (v.typeId() == QMetaType::QString)
        return v.toString().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok && d != 0;
}
