#pragma once
// The framework's dictionary: keys and values are variants (texts and numbers here).

#include <QHash>
#include <QString>
#include <QVariant>

class Dictionary {
public:
    QVariant Value(const QString& key) const { return mValues.value(key); }
    void SetValue(const QString& key, const QVariant& value) { mValues.insert(key, value); }
    QVariant Lookup(const QString& key, const QVariant& fallback) const {
        auto it = mValues.constFind(key);
        return it == mValues.constEnd() ? fallback : *it;
    }
    bool HasKey(const QString& key) const { return mValues.contains(key); }
    int Count() const { return int(mValues.size()); }

private:
    QHash<QString, QVariant> mValues;
};

// The framework's conversions of a variant.
QString VariantToText(const QVariant& v);
// "True" (any case) gives true; a number other than 0 gives true; everything else false.
bool VariantToBoolean(const QVariant& v);
