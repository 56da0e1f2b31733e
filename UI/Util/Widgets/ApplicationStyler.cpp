/*
 * Turns the theme's resources into the application's palette, font and style sheet, and keeps
 * windows on that sheet. Apply rebuilds all three at construction and whenever the resources
 * change; between those calls the event filter styles widgets as they are polished or change
 * parent. m_styleSheet is both the text to set and the mark of a window styled here, so a window
 * with another sheet is left alone. Restyle hands out the sheet and relies on the filter to hold
 * back style changes meanwhile. Everything here belongs to the UI thread.
 */
#include "UI/Util/Widgets/ApplicationStyler.h"

#include "UI/Theming/ApplicationResources.h"
#include "UI/Theming/CompiledDarkTheme.h"
#include "UI/Util/Widgets/StyleClass.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QSplitter>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <algorithm>
#include <cmath>
#include <utility>

namespace harkel::ui {
namespace {

// Sizes from a theme are whatever its author wrote; the style sheet takes whole pixels in a
// sane range.
constexpr double MaxPixels = 1000;

// 3.5 gives 4, -2 gives 0, and 5000 or infinity gives 1000. NaN is tested first because clamp
// would pass it through, and lround has no defined result for it.
int Px(double value)
{
    return std::isnan(value) ? 0 : int(std::lround(std::clamp(value, 0.0, MaxPixels)));
}

// Fusion, but a tree's expand arrows on a selected row take the selection's text colour: in the
// window text's colour they all but vanish on a light theme's accent.
class ProgramStyle final : public QProxyStyle
{
public:
    // The proxy takes ownership of the Fusion style it is given.
    ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        if (element != PE_IndicatorBranch || !(option->state & State_Selected)) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The option belongs to the caller and is const, so a copy gets the changed palette. Both
        // text roles are set, so it does not matter which of them the base style draws with.
        const auto onSelection = [](QStyleOption& copy) {
            const QColor text = copy.palette.color(QPalette::HighlightedText);
            copy.palette.setColor(QPalette::WindowText, text);
            copy.palette.setColor(QPalette::Text, text);
        };
        // Copying the option as its real type keeps the item view's own fields; a plain
        // QStyleOption copy would slice them off before the base style sees them.
        if (const auto* item = qstyleoption_cast<const QStyleOptionViewItem*>(option)) {
            QStyleOptionViewItem copy(*item);
            onSelection(copy);
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
        } else {
            QStyleOption copy(*option);
            onSelection(copy);
            QProxyStyle::drawPrimitive(element, &copy, painter, widget);
        }
    }
};

// Resource lookups that fall back to the compiled dark value when the key holds another kind.
class Resources
{
public:
    explicit Resources(const ApplicationResources& resources) : m_resources(resources) {}

    QColor Color(const char* key) const
    {
        if (const std::optional<QColor> color = m_resources.Color(QLatin1String(key)))
            return *color;
        // The compiled theme may hold the key as a plain colour or as a solid brush, and either
        // will do. With neither, the result is magenta, so callers always get a valid colour and
        // need no check.
        const ResourceValue* dark = CompiledDarkTheme::Dictionary()->Find(QLatin1String(key));
        if (const QColor* color = dark ? std::get_if<QColor>(dark) : nullptr)
            return *color;
        const SolidColorBrush* brush = dark ? std::get_if<SolidColorBrush>(dark) : nullptr;
        return brush ? brush->Color : QColor(Qt::magenta);
    }

    // Looks in the live resources, then in the compiled dark theme, and gives the fallback only
    // when neither holds the key as a T.
    template <typename T> T Get(const char* key, T fallback) const
    {
        if (const std::optional<T> value = m_resources.Get<T>(QLatin1String(key)))
            return *value;
        const T* dark = CompiledDarkTheme::Dictionary()->FindAs<T>(QLatin1String(key));
        return dark ? *dark : fallback;
    }

    int Pixels(const char* key, double fallback) const { return Px(Get<double>(key, fallback)); }
    int FontPixels(const char* key, double fallback) const
    {
        // QFont needs a pixel size above 0, so a theme's 0, negative or NaN size becomes 1.
        return std::max(1, Pixels(key, fallback));
    }

    // top right bottom left, as the style sheet wants them.
    QString Box(const char* key) const
    {
        // A thickness with Left 1, Top 2, Right 3 and Bottom 4 gives "2px 3px 4px 1px". A key
        // found nowhere gives four zeros.
        const Thickness t = Get<Thickness>(key, Thickness{});
        return QStringLiteral("%1px %2px %3px %4px")
            .arg(Px(t.Top))
            .arg(Px(t.Right))
            .arg(Px(t.Bottom))
            .arg(Px(t.Left));
    }

    QStringList FontFamilies(const char* key) const
    {
        return Get<FontFamily>(key, FontFamily{}).Names;
    }

    bool IsLight() const { return m_resources.RequestedThemeVariant() == ThemeVariant::Light; }

private:
    // Held by reference, so the resources must outlive this object; the functions below make one
    // for the length of a call.
    const ApplicationResources& m_resources;
};

QColor Mix(const QColor& from, const QColor& to, double amount)
{
    const auto channel = [amount](int a, int b) { return int(std::lround(a + (b - a) * amount)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()), channel(from.alpha(), to.alpha()));
}

QColor WithAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(color.alphaF() * alpha));
    return color;
}

// Text that stays readable on the colour.
QColor OnColor(const QColor& background)
{
    // HSL lightness is the mean of the largest and smallest channel. An accent of (0, 120, 215)
    // has about 0.42 and gets white text; (150, 200, 255) has about 0.79 and gets black.
    return background.lightnessF() > 0.6 ? QColor(Qt::black) : QColor(Qt::white);
}

// Qt style sheets take the alpha here on the same 0 to 255 scale as the other channels, so it is
// not converted to a fraction.
QString Css(const QColor& color)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// A family list for the style sheet; characters that could end the declaration are dropped.
QString CssFamilies(const QStringList& names)
{
    QStringList quoted;
    for (QString name : names) {
        // Each name ends up inside double quotes, so a quote or backslash in it could break out of
        // them. A name that is blank after this is skipped, and if none is left the list becomes
        // sans-serif.
        name.remove(QRegularExpression(QStringLiteral("[\"\\\\{};]")));
        if (!name.trimmed().isEmpty())
            quoted.append(QLatin1Char('"') + name.trimmed() + QLatin1Char('"'));
    }
    return quoted.isEmpty() ? QStringLiteral("sans-serif") : quoted.join(QStringLiteral(", "));
}

// The two surfaces of windows: the window itself and the inset fields and lists on it. A dark
// variant sets its fields deeper than the window, a light one brighter.
struct Surfaces
{
    QColor Window;
    QColor Base;
};

Surfaces SurfacesOf(const Resources& r)
{
    const QColor panel = r.Color("BrushBackgroundPanel");
    const QColor primary = r.Color("BrushBackgroundPrimary");
    // Themes differ in which of the two colours is the lighter, so the roles go by lightness and
    // not by key. With a panel at 0.15 and a primary at 0.10, a dark variant uses the panel for
    // the window and the primary for the fields; a light variant does the opposite.
    const bool panelIsLighter = panel.lightnessF() >= primary.lightnessF();
    if (r.IsLight())
        return panelIsLighter ? Surfaces{primary, panel} : Surfaces{panel, primary};
    return panelIsLighter ? Surfaces{panel, primary} : Surfaces{primary, panel};
}

int TableRowHeight(const ApplicationResources& resources)
{
    const int minimum = Resources(resources).Pixels("DensityRowMinHeight", 32);
    // The theme's minimum gives way to a tall font so that text is not cut off: with a font height
    // of 19, a minimum of 32 stays 32, but 20 becomes 23.
    return std::max(minimum, QFontMetrics(QApplication::font()).height() + 4);
}

} // namespace

ApplicationStyler::ApplicationStyler(QApplication& application, ApplicationResources& resources)
    : QObject(&application), m_application(application), m_resources(resources),
      m_previousStyle(QApplication::style()->name()), m_previousPalette(QApplication::palette()),
      m_previousFont(QApplication::font())
{
    // The application owns its style and deletes the old one here, so only the old style's name
    // was saved, and the destructor builds that style anew. The initialisers above had to read
    // style, palette and font before this line changes them.
    QApplication::setStyle(new ProgramStyle);
    connect(&m_resources, &ApplicationResources::Changed, this, &ApplicationStyler::Apply);
    m_application.installEventFilter(this);
    Apply();
}

ApplicationStyler::~ApplicationStyler()
{
    // The filter goes first; otherwise events caused by clearing the sheets below could reach it,
    // and it would give the windows the sheet again.
    m_application.removeEventFilter(this);
    // A queued release is dropped with this object, so windows still held would stay without
    // repaints.
    ReleaseUpdates();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // A window whose sheet was changed by other code since then keeps it.
        if (window->styleSheet() == m_styleSheet)
            window->setStyleSheet(QString());
    }
    QApplication::setPalette(m_previousPalette);
    QApplication::setFont(m_previousFont);
    QApplication::setStyle(QStyleFactory::create(m_previousStyle));
}

QFont ApplicationStyler::BuildFont(const ApplicationResources& resources)
{
    const Resources r(resources);
    // Starts from the font in force, so its other attributes carry over, and so does its family
    // when the theme names none. The pixel size set below replaces any point size.
    QFont font = QApplication::font();
    const QStringList families = r.FontFamilies("FontUI");
    if (!families.isEmpty())
        font.setFamilies(families);
    font.setPixelSize(r.FontPixels("FontSizeMedium", 14));
    return font;
}

QPalette ApplicationStyler::BuildPalette(const ApplicationResources& resources)
{
    const Resources r(resources);
    const bool light = r.IsLight();
    const Surfaces surfaces = SurfacesOf(r);
    const QColor text = r.Color("BrushTextPrimary");
    const QColor muted = r.Color("BrushTextMuted");
    const QColor accent = r.Color("SystemAccentColor");
    // A tenth of the way towards the text colour makes buttons lighter than a dark window and
    // darker than a light one, so one formula serves both variants. BuildStyleSheet uses the same
    // mix, so styled and unstyled buttons agree.
    const QColor button = Mix(surfaces.Window, text, 0.10);

    QPalette palette;
    // All covers the active, inactive and disabled groups, so colours stay the same when a window
    // loses focus.
    const auto set = [&palette](QPalette::ColorRole role, const QColor& color) {
        palette.setColor(QPalette::All, role, color);
    };
    set(QPalette::Window, surfaces.Window);
    set(QPalette::WindowText, text);
    set(QPalette::Base, surfaces.Base);
    set(QPalette::AlternateBase, Mix(surfaces.Base, text, 0.04));
    set(QPalette::Text, text);
    set(QPalette::PlaceholderText, muted);
    set(QPalette::Button, button);
    set(QPalette::ButtonText, text);
    set(QPalette::BrightText, light ? QColor(Qt::black) : QColor(Qt::white));
    set(QPalette::Light, Mix(button, Qt::white, 0.2));
    set(QPalette::Midlight, Mix(button, Qt::white, 0.1));
    set(QPalette::Mid, Mix(button, Qt::black, 0.2));
    set(QPalette::Dark, Mix(button, Qt::black, 0.4));
    set(QPalette::Shadow, Mix(surfaces.Window, Qt::black, 0.6));
    set(QPalette::Highlight, accent);
    set(QPalette::HighlightedText, OnColor(accent));
    set(QPalette::Link, r.Color(light ? "SystemAccentColorDark1" : "SystemAccentColorLight2"));
    set(QPalette::LinkVisited,
        r.Color(light ? "SystemAccentColorDark2" : "SystemAccentColorLight3"));
    set(QPalette::ToolTipBase, surfaces.Window);
    set(QPalette::ToolTipText, text);
    // This has to follow the calls above, since a later set for All would overwrite the disabled
    // colours.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Disabled, role, muted);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, Mix(accent, surfaces.Window, 0.5));
    return palette;
}

QString ApplicationStyler::BuildStyleSheet(const ApplicationResources& resources)
{
    const Resources r(resources);
    const Surfaces surfaces = SurfacesOf(r);
    const QColor text = r.Color("BrushTextPrimary");
    const QColor accent = r.Color("SystemAccentColor");
    const QColor button = Mix(surfaces.Window, text, 0.10);
    const Thickness border = r.Get<Thickness>("BorderWidth", Thickness{1, 1, 1, 1});
    const CornerRadius radius = r.Get<CornerRadius>("CornerRadius", CornerRadius{4, 4, 4, 4});
    // The ~= test matches a widget whose property contains the class as one of its entries, so a
    // widget can carry several. The first arg fills %1 and leaves %2 as the lowest marker, which
    // each cls.arg(...) below then fills with a class name.
    const QString cls =
        QStringLiteral("*[%1~=\"%2\"]").arg(QLatin1String(StyleClass::PropertyName));

    QString css;
    // The order of the calls matters: between selectors of equal weight the later rule wins.
    const auto rule = [&css](const QString& selector, const QString& body) {
        css += selector + QStringLiteral(" { ") + body + QStringLiteral(" }\n");
    };

    // The first arg fills %1 to %3 together, and each later one fills the lowest marker left, so
    // the calls must keep the order top, right, bottom, left for the widths, and clockwise from
    // the top left for the corners.
    rule(QStringLiteral("QPushButton, QToolButton"),
         QStringLiteral("color: %1; background-color: %2; border-style: solid; border-color: %3; "
                        "border-width: %4px %5px %6px %7px; border-top-left-radius: %8px; "
                        "border-top-right-radius: %9px; border-bottom-right-radius: %10px; "
                        "border-bottom-left-radius: %11px; padding: %12;")
             .arg(Css(text), Css(button), Css(r.Color("ColorBorderSubtle")))
             .arg(Px(border.Top))
             .arg(Px(border.Right))
             .arg(Px(border.Bottom))
             .arg(Px(border.Left))
             .arg(Px(radius.TopLeft))
             .arg(Px(radius.TopRight))
             .arg(Px(radius.BottomRight))
             .arg(Px(radius.BottomLeft))
             .arg(r.Box("DensityPaddingButton")));
    // The button's shade follows its state: with a window channel of 30 and a text channel of 230,
    // normal is 50, hover 62 and pressed 40.
    rule(QStringLiteral("QPushButton:hover, QToolButton:hover"),
         QStringLiteral("background-color: %1;").arg(Css(Mix(surfaces.Window, text, 0.16))));
    // A pressed button is usually hovered too, and both selectors weigh the same, so this rule
    // must stay below the hover rule to show.
    rule(QStringLiteral("QPushButton:pressed, QToolButton:pressed"),
         QStringLiteral("background-color: %1;").arg(Css(Mix(surfaces.Window, text, 0.05))));
    rule(QStringLiteral("QPushButton:checked, QToolButton:checked"),
         QStringLiteral("color: %1; background-color: %2; border-color: %2;")
             .arg(Css(OnColor(accent)), Css(accent)));
    // Two states outweigh one, so this beats the plain hover rule, which would otherwise compete
    // with the accent on a checked button.
    rule(
        QStringLiteral("QPushButton:checked:hover, QToolButton:checked:hover"),
        QStringLiteral("background-color: %1;")
            .arg(Css(r.Color(r.IsLight() ? "SystemAccentColorDark1" : "SystemAccentColorLight1"))));
    // Placed after the checked rule, so that a checked button with the focus shows the focus
    // border and not the plain accent one.
    rule(
        QStringLiteral("QPushButton:focus, QToolButton:focus"),
        QStringLiteral("border-color: %1;")
            .arg(Css(r.Color(r.IsLight() ? "SystemAccentColorDark1" : "SystemAccentColorLight2"))));
    // Last of the single-state rules, so a checked button that is disabled loses its accent
    // background.
    rule(QStringLiteral("QPushButton:disabled, QToolButton:disabled"),
         QStringLiteral("color: %1; background-color: %2;")
             .arg(Css(r.Color("BrushTextMuted")), Css(Mix(surfaces.Window, text, 0.05))));
    // The folder picker's icon buttons have a fixed size: the toolbar's padding leaves their
    // icons no room.
    rule(QStringLiteral("QFileDialog QToolButton"), QStringLiteral("padding: 1px;"));
    // Two type names outweigh the single one of the general button rule, so this padding wins in
    // dialogs wherever the rule stands.
    rule(QStringLiteral("QDialog QPushButton"),
         QStringLiteral("padding: %1;").arg(r.Box("DensityPaddingDialogButton")));
    // A property selector outweighs any number of type names that are used here, so a button with
    // this class keeps the ordinary padding even inside a dialog.
    rule(cls.arg(QLatin1String(StyleClass::Button)),
         QStringLiteral("padding: %1;").arg(r.Box("DensityPaddingButton")));
    rule(cls.arg(QLatin1String(StyleClass::SmallButton)),
         QStringLiteral("padding: %1;").arg(r.Box("DensityPaddingButtonSmall")));
    rule(cls.arg(QLatin1String(StyleClass::DialogButton)),
         QStringLiteral("padding: %1;").arg(r.Box("DensityPaddingDialogButton")));
    // This outweighs the plain button rule but not those with a state, so a checked flat button
    // still shows the accent.
    rule(cls.arg(QLatin1String(StyleClass::FlatButton)),
         QStringLiteral("background-color: transparent; border-color: transparent;"));
    // Without this rule the general hover rule would win over the flat one and paint an opaque
    // button.
    rule(cls.arg(QLatin1String(StyleClass::FlatButton)) + QStringLiteral(":hover"),
         QStringLiteral("background-color: %1;").arg(Css(WithAlpha(text, 0.12))));

    rule(QStringLiteral("QSplitter::handle"),
         QStringLiteral("background-color: %1;").arg(Css(r.Color("BrushSplitter"))));
    rule(QStringLiteral("QProgressBar"),
         QStringLiteral("background-color: %1; border: none; border-radius: 2px; color: %2; "
                        "text-align: center;")
             .arg(Css(r.Color("BrushProportionTrack")), Css(text)));
    rule(QStringLiteral("QProgressBar::chunk"),
         QStringLiteral("background-color: %1; border-radius: 2px;")
             .arg(Css(r.Color("BrushAccent"))));
    // Trees get their row height from the sheet; tables get theirs from StyleTableView, through
    // the vertical header.
    rule(QStringLiteral("QTreeView::item"),
         QStringLiteral("min-height: %1px;").arg(r.Pixels("TreeViewItemMinHeight", 32)));
    // A menu stands apart from what it opens over, and its separators show.
    rule(QStringLiteral("QMenu"),
         QStringLiteral("border: 1px solid %1;").arg(Css(r.Color("ColorBorderSubtle"))));
    rule(QStringLiteral("QMenu::separator"),
         QStringLiteral("height: 1px; background-color: %1; margin: 4px 8px 4px 8px;")
             .arg(Css(r.Color("ColorBorderSubtle"))));
    rule(QStringLiteral("QToolTip"),
         QStringLiteral("color: %1; background-color: %2; border: 1px solid %3; padding: 4px;")
             .arg(Css(text), Css(surfaces.Window), Css(r.Color("ColorBorderSubtle"))));

    // A panel's tree or list paints the panel's colour, not the palette's base, so panes stand
    // apart from the treemap and the splitters between them show.
    rule(cls.arg(QLatin1String(StyleClass::Panel)) + QStringLiteral(", ") +
             cls.arg(QLatin1String(StyleClass::Panel)) + QStringLiteral(" QTreeView, ") +
             cls.arg(QLatin1String(StyleClass::Panel)) + QStringLiteral(" QTableView"),
         QStringLiteral("background-color: %1;").arg(Css(r.Color("BrushBackgroundPanel"))));
    // Uses the theme's own key and not the surfaces from SurfacesOf, which may swap roles with the
    // variant.
    rule(cls.arg(QLatin1String(StyleClass::TreemapPane)),
         QStringLiteral("background-color: %1;").arg(Css(r.Color("BrushBackgroundPrimary"))));
    rule(cls.arg(QLatin1String(StyleClass::Toolbar)),
         QStringLiteral("background-color: %1; padding: %2; min-height: 44px;")
             .arg(Css(r.Color("BrushBackgroundToolbar")), r.Box("DensityPadding")));
    rule(cls.arg(QLatin1String(StyleClass::StatusBar)),
         QStringLiteral("background-color: %1; padding: %2;")
             .arg(Css(r.Color("BrushBackgroundStatus")), r.Box("DensityPaddingButtonSmall")));
    rule(cls.arg(QLatin1String(StyleClass::Banner)),
         QStringLiteral("background-color: %1; border: none; border-bottom: 1px solid %2; "
                        "padding: 6px 10px 6px 10px;")
             .arg(Css(r.Color("BrushBackgroundPanel")), Css(r.Color("BrushSplitter"))));

    rule(cls.arg(QLatin1String(StyleClass::Muted)),
         QStringLiteral("color: %1;").arg(Css(r.Color("BrushTextMuted"))));
    rule(cls.arg(QLatin1String(StyleClass::Warning)),
         QStringLiteral("color: %1;").arg(Css(r.Color("BrushTextWarning"))));
    // Lowering the alpha lets the text blend with whatever background the widget sits on.
    rule(cls.arg(QLatin1String(StyleClass::Secondary)),
         QStringLiteral("color: %1;").arg(Css(WithAlpha(text, 0.7))));
    rule(cls.arg(QLatin1String(StyleClass::Mono)),
         QStringLiteral("font-family: %1;").arg(CssFamilies(r.FontFamilies("FontMono"))));
    rule(cls.arg(QLatin1String(StyleClass::Heading)),
         QStringLiteral("font-size: %1px; font-weight: 600;")
             .arg(r.FontPixels("FontSizeLarge", 16)));
    rule(cls.arg(QLatin1String(StyleClass::Small)),
         QStringLiteral("font-size: %1px;").arg(r.FontPixels("FontSizeSmall", 11)));
    return css;
}

void ApplicationStyler::Apply()
{
    QApplication::setPalette(BuildPalette(m_resources));
    QApplication::setFont(BuildFont(m_resources));
    // Setting a sheet polishes a window's whole widget tree, so an unchanged text skips it. The
    // member is replaced before Restyle runs, because Restyle sets whatever m_styleSheet holds.
    if (QString css = BuildStyleSheet(m_resources); css != m_styleSheet) {
        const QString previous = std::exchange(m_styleSheet, std::move(css));
        std::vector<QWidget*> windows;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // The old text finds the windows styled earlier. On the first call it is empty, and
            // the isEmpty test then keeps windows without a sheet out; they take theirs when a
            // widget in them is polished.
            if (!window->styleSheet().isEmpty() && window->styleSheet() == previous)
                windows.push_back(window);
        }
        Restyle(windows);
    }

    // Must come after setFont above, as the row height is measured with the application's font.
    m_rowHeight = TableRowHeight(m_resources);
    m_splitterWidth = std::max(1, Resources(m_resources).Pixels("SplitterThickness", 4));
    // Covers the views and splitters that exist now; later ones take the stored sizes from the
    // filter.
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* view = qobject_cast<QTableView*>(widget))
            StyleTableView(view);
        else if (auto* splitter = qobject_cast<QSplitter*>(widget))
            StyleSplitter(splitter);
    }
}

void ApplicationStyler::Restyle(const std::vector<QWidget*>& windows)
{
    if (windows.empty())
        return;
    // The windows repaint on a later turn of the event loop: restyling and repainting a big
    // window in one go would hold the loop twice as long.
    const bool releaseQueued = !m_heldUpdates.empty();
    for (QWidget* window : windows) {
        // Only windows whose updates are switched off here are recorded. One that other code has
        // disabled is thus not enabled by ReleaseUpdates, and one still held from an earlier call
        // is not recorded twice.
        if (window->isVisible() && window->updatesEnabled()) {
            window->setUpdatesEnabled(false);
            m_heldUpdates.emplace_back(window);
        }
    }
    // One queued release serves every Restyle made before it runs, so it is queued only when the
    // list was empty on entry.
    if (!releaseQueued && !m_heldUpdates.empty())
        QMetaObject::invokeMethod(this, &ApplicationStyler::ReleaseUpdates, Qt::QueuedConnection);

    // Qt polishes a widget under a changed sheet twice and sends it a style change each time, on
    // which views lay out their rows again: the changes are held back, and each widget gets one
    // after the last polish.
    m_restyling = true;
    // The polishing happens inside this call, while eventFilter swallows each StyleChange and
    // notes its widget in m_styleChanged.
    for (QWidget* window : windows)
        window->setStyleSheet(m_styleSheet);
    m_restyling = false;
    std::vector<QPointer<QWidget>> changed;
    changed.reserve(static_cast<std::size_t>(m_styleChanged.size()));
    // Walks the live widget tree, parents before children, and only compares against the noted
    // pointers without following them, so a widget destroyed during the restyle is simply not
    // found. The lambda takes itself as an argument in order to recurse.
    const auto collect = [this, &changed](const auto& self, QWidget* widget) -> void {
        if (m_styleChanged.contains(widget))
            changed.emplace_back(widget);
        for (QObject* child : widget->children()) {
            if (child->isWidgetType())
                self(self, static_cast<QWidget*>(child));
        }
    };
    for (QWidget* window : windows)
        collect(collect, window);
    // Emptied before the events go out, so that a Restyle started by one of their handlers begins
    // with an empty set.
    m_styleChanged.clear();
    QEvent styleChange(QEvent::StyleChange);
    // A handler may delete widgets further down the list; their QPointer is then null and they are
    // passed over.
    for (const QPointer<QWidget>& widget : changed) {
        if (widget)
            QCoreApplication::sendEvent(widget, &styleChange);
    }
}

void ApplicationStyler::ReleaseUpdates()
{
    // The list is emptied before any window is enabled, so a Restyle set off by that starts a new
    // batch and queues its own release. Windows destroyed meanwhile are null here.
    for (const QPointer<QWidget>& window : std::exchange(m_heldUpdates, {})) {
        if (window)
            window->setUpdatesEnabled(true);
    }
}

bool ApplicationStyler::IsStyledWindow(const QWidget* widget)
{
    // A tooltip takes the sheet of the widget it belongs to.
    return !widget->parentWidget() && widget->windowType() != Qt::ToolTip &&
           widget->windowType() != Qt::Desktop;
}

bool ApplicationStyler::eventFilter(QObject* watched, QEvent* event)
{
    // Installed on the application, the filter sees the events of every object on this thread.
    // This test keeps the rest cheap and makes the casts to QWidget below valid.
    if (!watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::StyleChange:
        if (m_restyling) {
            // The set keeps one entry per widget however many polishes it goes through, and
            // returning true keeps the event from the widget; Restyle sends one in its place.
            m_styleChanged.insert(static_cast<QWidget*>(watched));
            return true;
        }
        break;
    case QEvent::Polish: {
        // A window takes the sheet when the first of its widgets is polished.
        QWidget* window = static_cast<QWidget*>(watched)->window();
        // A window that already has any sheet, this one or its own, is left alone. During a
        // restyle the windows are being handled already, so polishing must not start another.
        if (!m_restyling && IsStyledWindow(window) && window->styleSheet().isEmpty())
            Restyle({window});
        // New views and splitters take the current sizes when they are first polished.
        if (auto* view = qobject_cast<QTableView*>(watched))
            StyleTableView(view);
        else if (auto* splitter = qobject_cast<QSplitter*>(watched))
            StyleSplitter(splitter);
        break;
    }
    case QEvent::ParentChange: {
        // A widget styled on its own before it was put in a window takes the window's sheet; one
        // taken out of its window, polished already, takes a sheet of its own.
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->parentWidget()) {
            // The window's sheet reaches its children anyway, so the widget's own copy is cleared.
            // A sheet with other text is the widget's own and stays.
            if (!m_styleSheet.isEmpty() && widget->styleSheet() == m_styleSheet)
                widget->setStyleSheet(QString());
        } else if (!m_restyling && widget->testAttribute(Qt::WA_WState_Polished) &&
                   IsStyledWindow(widget) && widget->styleSheet().isEmpty()) {
            // A widget not polished yet needs nothing here, since its first polish will bring it
            // the sheet.
            Restyle({widget});
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ApplicationStyler::StyleTableView(QTableView* view) const
{
    QHeaderView* rows = view->verticalHeader();
    // Rows cannot be lower than the header's minimum, so that is brought down first when needed: a
    // minimum of 24 with a row height of 23 becomes 23, while with 32 it stays 24.
    rows->setMinimumSectionSize(std::min(rows->minimumSectionSize(), m_rowHeight));
    rows->setDefaultSectionSize(m_rowHeight);
}

void ApplicationStyler::StyleSplitter(QSplitter* splitter) const
{
    splitter->setHandleWidth(m_splitterWidth);
}

} // namespace harkel::ui
