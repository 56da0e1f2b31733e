/*
 * Keeps the merged dictionaries and the theme variant, answers lookups by key and announces
 * changes. Lookups go through Find, and Color and Font add conversion on top of it. Changes go
 * through NotifyChanged, which either emits at once or leaves a mark for the outermost ChangeBatch
 * to act on.
 */
#include "UI/Theming/ApplicationResources.h"

#include "UI/Theming/CompiledDarkTheme.h"

#include <QGuiApplication>

namespace harkel::ui {
namespace {

// Created on the first call of Instance, and not to be used after global statics are destroyed at
// exit.
Q_GLOBAL_STATIC(ApplicationResources, g_applicationResources)

// Beyond this a font size is a typo, not a wish; the application font's size stays.
constexpr double MaxFontPixels = 1000;

} // namespace

ApplicationResources::ApplicationResources(QObject* parent)
    : QObject(parent), m_merged{CompiledDarkTheme::Dictionary()}
{}

ApplicationResources::~ApplicationResources() = default;

ApplicationResources& ApplicationResources::Instance()
{
    return *g_applicationResources;
}

void ApplicationResources::AppendMergedDictionary(
    std::shared_ptr<const ResourceDictionary> dictionary)
{
    m_merged.append(std::move(dictionary));
    NotifyChanged();
}

bool ApplicationResources::ReplaceMergedDictionary(
    const ResourceDictionary* current, std::shared_ptr<const ResourceDictionary> replacement)
{
    for (auto& merged : m_merged) {
        // Matched by address, not by content. The replacement keeps the position and with it the
        // precedence over the other dictionaries.
        if (merged.get() == current) {
            merged = std::move(replacement);
            NotifyChanged();
            return true;
        }
    }
    return false;
}

void ApplicationResources::SetRequestedThemeVariant(ThemeVariant variant)
{
    if (m_variant == variant)
        return;
    m_variant = variant;
    NotifyChanged();
}

const ResourceValue* ApplicationResources::Find(const QString& key) const
{
    // The list must hold no null pointers, as each entry is dereferenced unchecked.
    for (auto it = m_merged.crbegin(); it != m_merged.crend(); ++it) {
        if (const ResourceValue* value = (*it)->Find(key))
            return value;
    }
    return nullptr;
}

std::optional<QColor> ApplicationResources::Color(const QString& key) const
{
    const ResourceValue* value = Find(key);
    if (!value)
        return std::nullopt;
    if (const QColor* color = std::get_if<QColor>(value))
        return *color;
    if (const SolidColorBrush* brush = std::get_if<SolidColorBrush>(value))
        return brush->Color;
    // A winning value of another kind ends the lookup; earlier dictionaries are not tried for a
    // colour.
    return std::nullopt;
}

QFont ApplicationResources::Font(const QString& familyKey, const QString& sizeKey) const
{
    QFont font = QGuiApplication::font();
    if (const std::optional<FontFamily> family = Get<FontFamily>(familyKey))
        font.setFamilies(family->Names);
    // The range is checked before rounding, so 0.6 is refused though it would round to 1, while
    // 13.5 gives 14 pixels.
    if (const std::optional<double> size = Get<double>(sizeKey);
        size && *size >= 1 && *size <= MaxFontPixels)
        font.setPixelSize(qRound(*size));
    return font;
}

void ApplicationResources::NotifyChanged()
{
    if (m_batchDepth > 0) {
        m_changedInBatch = true;
        return;
    }
    emit Changed();
}

ApplicationResources::ChangeBatch::ChangeBatch(ApplicationResources& resources)
    : m_resources(resources)
{
    ++m_resources.m_batchDepth;
}

ApplicationResources::ChangeBatch::~ChangeBatch()
{
    // Batches nest: with two open, the inner end takes the depth from 2 to 1 and stays silent, and
    // the outer one emits. The mark is cleared first, so that a slot opening its own batch starts
    // afresh.
    if (--m_resources.m_batchDepth == 0 && m_resources.m_changedInBatch) {
        m_resources.m_changedInBatch = false;
        emit m_resources.Changed();
    }
}

} // namespace harkel::ui
