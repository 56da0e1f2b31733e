#pragma once

#include "UI/Theming/ResourceDictionary.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <memory>
#include <optional>

namespace harkel::ui {

enum class ThemeVariant
{
    Dark,
    Light,
};

// The application's resources: what every window, dialog and custom-drawn control takes its
// look from, by key ("BrushAccent", "DensityPaddingButton", "FontUI", …).
//
//   * A list of merged dictionaries, searched from the last to the first, so a later one wins.
//     It starts with the compiled dark dictionary (CompiledDarkTheme), which always stays; the
//     ThemeManager adds the applied theme after it and swaps it on every apply.
//   * The requested theme variant (light or dark controls), dark at first.
//   * Changed() after every change of either, once per ChangeBatch. The widget layer restyles
//     every open window on it; custom-drawn controls look values up at paint time and repaint.
//
// Lookup: Find(key) gives the winning value of any kind; Get<T>(key) gives it when it is of
// kind T (QColor, double, QString, Thickness, CornerRadius, FontFamily, SolidColorBrush), else
// nothing, as a binding to a value of the wrong kind would; Color(key) also reads a brush's
// colour. Every key of the bundled themes is always present.
//
// UI thread only. Dictionaries are shared immutable values.
class ApplicationResources : public QObject
{
    Q_OBJECT

public:
    explicit ApplicationResources(QObject* parent = nullptr);
    ~ApplicationResources() override;

    // The program's own store, which the windows are styled from.
    static ApplicationResources& Instance();

    const QList<std::shared_ptr<const ResourceDictionary>>& MergedDictionaries() const
    {
        return m_merged;
    }
    void AppendMergedDictionary(std::shared_ptr<const ResourceDictionary> dictionary);
    // Puts the replacement in the place of current; false, changing nothing, when current is
    // not merged.
    bool ReplaceMergedDictionary(const ResourceDictionary* current,
                                 std::shared_ptr<const ResourceDictionary> replacement);

    ThemeVariant RequestedThemeVariant() const { return m_variant; }
    void SetRequestedThemeVariant(ThemeVariant variant);

    // The value under the key in the last merged dictionary that holds it, or null.
    const ResourceValue* Find(const QString& key) const;

    template <typename T> std::optional<T> Get(const QString& key) const
    {
        const ResourceValue* value = Find(key);
        const T* typed = value ? std::get_if<T>(value) : nullptr;
        return typed ? std::optional<T>(*typed) : std::nullopt;
    }

    // A colour entry's colour or a brush's colour.
    std::optional<QColor> Color(const QString& key) const;

    // A font of the family under familyKey at the pixel size under sizeKey (either may be
    // missing: the application font's family or size stays).
    QFont Font(const QString& familyKey, const QString& sizeKey) const;

    // Holds Changed() back while it lives and emits it once at its end if anything changed.
    class ChangeBatch
    {
    public:
        explicit ChangeBatch(ApplicationResources& resources);
        ~ChangeBatch();
        ChangeBatch(const ChangeBatch&) = delete;
        ChangeBatch& operator=(const ChangeBatch&) = delete;

    private:
        ApplicationResources& m_resources;
    };

signals:
    void Changed();

private:
    void NotifyChanged();

    QList<std::shared_ptr<const ResourceDictionary>> m_merged;
    ThemeVariant m_variant = ThemeVariant::Dark;
    int m_batchDepth = 0;
    bool m_changedInBatch = false;
};

} // namespace harkel::ui
