#pragma once

#include <QByteArray>
#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// What a plug-in folder's "manifest.json" declares: the indicator's id, name and kind, the
// script to run and the parameters the chart offers.
struct PluginManifest
{
    // One parameter of the schema; absent numbers take the schema defaults of the indicator.
    struct Param
    {
        QString key;
        std::optional<QString> label;
        std::optional<double> min;
        std::optional<double> max;
        std::optional<double> step;
        // JSON "default"; when absent the script gets no value for this key at all.
        std::optional<double> defaultValue;

        friend bool operator==(const Param &, const Param &) = default;
    };

    QString id;
    QString name;
    QString kind; // "overlay", "subpane" or "priceHistogram"; anything else draws as an overlay
    std::optional<QString> entry; // the script, relative to the plug-in folder
    std::optional<QList<Param>> params;

    // The script file the manifest names, "indicator.js" when it names none.
    QString entryName() const;

    // Strict decoding: a required key missing or any key of the wrong JSON type (a string
    // where a number belongs, a non-finite number, text with an unpaired surrogate) makes the
    // whole manifest undecodable; null optional keys count as absent and unknown keys are
    // ignored.
    static std::optional<PluginManifest> decode(const QByteArray &json);
    // Compact JSON with sorted keys; absent optional fields are left out.
    QByteArray encode() const;

    friend bool operator==(const PluginManifest &, const PluginManifest &) = default;
};

size_t qHash(const PluginManifest::Param &param, size_t seed = 0);
size_t qHash(const PluginManifest &manifest, size_t seed = 0);
