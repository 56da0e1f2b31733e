/*
 * Builds a form of settings controls and ties it to a view model. The constructor creates the
 * controls, lays them out in a grid and sets up what works without data: the check on the worker
 * count, the notes below it and the Close button. SetDataContext then connects both directions:
 * bindings copy view model properties into the controls, and control signals call the view model's
 * setters. Since the two directions form a loop, each pair needs a point where an unchanged value
 * stops it. BindThemes does the same for the theme list, whose entries can change while the dialog
 * is open.
 */
#include "UI/Dialogs/SettingsDialog.h"

#include "Core/Scanning/ScanOptions.h"
#include "UI/Dialogs/WrappingLabel.h"
#include "UI/Util/Widgets/Binding.h"
#include "UI/Util/Widgets/ComboBoxAccessibility.h"
#include "UI/Util/Widgets/StyleClass.h"
#include "UI/ViewModels/SettingsViewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QValidator>

namespace harkel::ui {
namespace {

// The bottom margin has to equal the padding below the control in the same grid row, so that label
// and control centre on the same line. The text also becomes the control's accessible name, so a
// mnemonic '&' in it would end up there too.
QLabel* RowLabel(QWidget* parent, const QString& text, int bottom, QWidget* buddy)
{
    auto* label = new QLabel(text, parent);
    label->setContentsMargins(0, 0, 12, bottom);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setBuddy(buddy);
    buddy->setAccessibleName(text);
    return label;
}

// A combo box that a screen reader names by its label.
QComboBox* LabelledComboBox(QWidget* parent)
{
    ComboBoxAccessibility::Install();
    return new QComboBox(parent);
}

// The worker-count box takes a whole number from 1 to the most workers a scan starts, or
// nothing (automatic). Every text typed is saved, so a text that only more digits could make
// valid is refused too: those digits would only make it larger.
class WorkerCountValidator final : public QValidator
{
public:
    WorkerCountValidator(int most, QObject* parent) : QValidator(parent), m_most(most) {}

    State validate(QString& input, int&) const override
    {
        if (input.isEmpty())
            return Acceptable;
        // Nine digits stay below the largest 32-bit int, so toInt below cannot overflow. The test
        // for a leading zero refuses 0 itself as well as forms such as 08; front() needs the empty
        // text handled first.
        if (input.size() > 9 || input.front() == u'0')
            return Invalid;
        for (const QChar c : input)
            if (c < u'0' || c > u'9')
                return Invalid;
        // With a most of 16, typing 1 and then 6 passes at both steps, while 1 and then 7 is
        // refused at the 7 and leaves 1 in the box. Intermediate is not used, as every accepted
        // text has to be a value that can be saved.
        return input.toInt() <= m_most ? Acceptable : Invalid;
    }

private:
    int m_most;
};

WrappingLabel* Note(QWidget* parent, const QString& text)
{
    auto* note = new WrappingLabel(text, parent);
    StyleClass::Add(note, StyleClass::Secondary);
    StyleClass::Add(note, StyleClass::Small);
    return note;
}

} // namespace

SettingsDialog::SettingsDialog(QWidget* parent)
    : DialogFrame(parent, QStringLiteral("Settings"), 440, std::nullopt),
      m_themeCombo(LabelledComboBox(this)),
      m_importThemeButton(MakeButton("ImportThemeButton", QStringLiteral("Import…"))),
      m_densityCombo(LabelledComboBox(this)), m_workerCountBox(new QLineEdit(this)),
      m_followSymlinksCheck(new QCheckBox(QStringLiteral("Follow symbolic links"), this)),
      m_crossFsCheck(new QCheckBox(QStringLiteral("Cross filesystem boundaries"), this)),
      m_closeButton(MakeButton("CloseButton", QStringLiteral("Close")))
{
    m_themeCombo->setObjectName(QStringLiteral("ThemeCombo"));
    m_densityCombo->setObjectName(QStringLiteral("DensityCombo"));
    m_workerCountBox->setObjectName(QStringLiteral("WorkerCountBox"));
    m_followSymlinksCheck->setObjectName(QStringLiteral("FollowSymlinksCheck"));
    m_crossFsCheck->setObjectName(QStringLiteral("CrossFsCheck"));
    m_workerCountBox->setPlaceholderText(QStringLiteral("auto"));
    const int mostWorkers = core::ScanOptions::MaxWorkerCount();
    m_workerCountBox->setValidator(new WorkerCountValidator(mostWorkers, m_workerCountBox));
    const QString workersTip =
        QStringLiteral("1 to ") + QString::number(mostWorkers) + QStringLiteral(", or blank");
    m_workerCountBox->setToolTip(workersTip);
    m_workerCountBox->setAccessibleDescription(workersTip);
    const QString importTip =
        QStringLiteral("Import a theme file (.axaml) into your themes folder");
    m_importThemeButton->setToolTip(importTip);
    m_importThemeButton->setAccessibleDescription(importTip);
    // The box's size hint follows a fixed count of characters instead of the longest theme name,
    // so an imported theme with a long name does not push the row wider.
    m_themeCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_themeCombo->setMinimumContentsLength(8);

    auto* heading = new WrappingLabel(QStringLiteral("Settings"), this);
    StyleClass::Add(heading, StyleClass::Heading);

    auto* themeRow = new QHBoxLayout;
    themeRow->setContentsMargins(0, 0, 0, 12);
    themeRow->setSpacing(8);
    themeRow->addWidget(m_themeCombo, 1);
    themeRow->addWidget(m_importThemeButton);

    QGridLayout* grid = Content();
    grid->setColumnStretch(1, 1);
    grid->addLayout(Padded(heading, {0, 0, 0, 16}), 0, 0, 1, 2);
    grid->addWidget(RowLabel(this, QStringLiteral("Theme"), 12, m_themeCombo), 1, 0);
    grid->addLayout(themeRow, 1, 1);
    grid->addWidget(RowLabel(this, QStringLiteral("Density"), 12, m_densityCombo), 2, 0);
    grid->addLayout(Padded(m_densityCombo, {0, 0, 0, 12}), 2, 1);
    grid->addWidget(RowLabel(this, QStringLiteral("Scan worker threads"), 4, m_workerCountBox), 3,
                    0);
    grid->addLayout(Padded(m_workerCountBox, {0, 0, 0, 4}), 3, 1);
    // Under the box: what blank means, and, from a keystroke the box refused until its text
    // changes, what it takes.
    auto* notes = new QWidget(this);
    // A stacked layout takes its size from the largest of its pages, so switching between the two
    // notes does not move the rows below. Page 0 is the explanation of blank, page 1 the refusal;
    // the two connections below rely on that order.
    auto* noteStack = new QStackedLayout(notes);
    noteStack->addWidget(Note(notes, QStringLiteral("Blank = automatic (one per processor).")));
    auto* refusal = new WrappingLabel(QStringLiteral("Only blank, or a whole number from 1 to ") +
                                          QString::number(mostWorkers) + QStringLiteral("."),
                                      notes);
    refusal->setObjectName(QStringLiteral("WorkerCountRefusal"));
    StyleClass::Add(refusal, StyleClass::Warning);
    StyleClass::Add(refusal, StyleClass::Small);
    noteStack->addWidget(refusal);
    connect(m_workerCountBox, &QLineEdit::inputRejected, noteStack,
            [noteStack] { noteStack->setCurrentIndex(1); });
    // A refused keystroke leaves the text as it was and so emits no textChanged; the refusal
    // therefore stays until an edit is accepted or the text is set from code.
    connect(m_workerCountBox, &QLineEdit::textChanged, noteStack,
            [noteStack] { noteStack->setCurrentIndex(0); });
    grid->addLayout(Padded(notes, {0, 0, 0, 12}), 4, 1);
    grid->addLayout(Padded(m_followSymlinksCheck, {0, 0, 0, 4}), 5, 0, 1, 2);
    grid->addWidget(m_crossFsCheck, 6, 0, 1, 2);
    grid->addLayout(
        Padded(Note(this, QStringLiteral("Scan settings take effect on the next scan.")),
               {0, 12, 0, 0}),
        7, 0, 1, 2);
    grid->addLayout(TrailingButtonRow({m_closeButton}), 8, 0, 1, 2);

    SetDefaultButton(m_closeButton);
    SetCancelButton(m_closeButton);
    // Closing through reject undoes nothing: the changes have already gone to the view model by
    // then.
    connect(m_closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

// A second call would append the density names again and double the connections. The lambdas hold
// the plain pointer vm, which stays valid because m_settings shares ownership of the view model.
void SettingsDialog::SetDataContext(std::shared_ptr<SettingsViewModel> settings)
{
    m_settings = std::move(settings);
    SettingsViewModel* vm = m_settings.get();

    BindThemes();
    Binding::Command(m_importThemeButton, vm->ImportThemeCommand());

    // The box's rows follow the order of DensityOptions, so an index means the same in both. The
    // names go in before the binding, whose setter can only select a row that exists.
    for (const DensityPreset preset : SettingsViewModel::DensityOptions())
        m_densityCombo->addItem(DensityPresetName(preset));
    Binding::OneWay(vm, {SettingsViewModel::SelectedDensityProperty}, m_densityCombo, [this, vm] {
        m_densityCombo->setCurrentIndex(
            int(SettingsViewModel::DensityOptions().indexOf(vm->SelectedDensity())));
    });
    // activated comes from a choice by the user and not from setCurrentIndex, so the binding above
    // does not write its own value back to the view model.
    connect(m_densityCombo, &QComboBox::activated, vm, [vm](int index) {
        if (index >= 0 && index < SettingsViewModel::DensityOptions().size())
            vm->SetSelectedDensity(SettingsViewModel::DensityOptions()[index]);
    });

    // Every change of the text goes to the view model, not only the finished one.
    Binding::OneWay(vm, {SettingsViewModel::WorkerCountTextProperty}, m_workerCountBox, [this, vm] {
        // While the user types, the view model's text comes back here. Setting an equal text again
        // would move the cursor to the end, which would disturb an edit in the middle of the
        // number.
        if (m_workerCountBox->text() != vm->WorkerCountText())
            m_workerCountBox->setText(vm->WorkerCountText());
    });
    connect(m_workerCountBox, &QLineEdit::textChanged, vm, &SettingsViewModel::SetWorkerCountText);

    Binding::OneWay(vm, {SettingsViewModel::FollowSymlinksProperty}, m_followSymlinksCheck,
                    [this, vm] { m_followSymlinksCheck->setChecked(vm->FollowSymlinks()); });
    // setChecked with the state the box already has emits no toggled, which ends the round trip
    // from box to view model and back.
    connect(m_followSymlinksCheck, &QCheckBox::toggled, vm, &SettingsViewModel::SetFollowSymlinks);
    Binding::OneWay(vm, {SettingsViewModel::CrossFilesystemBoundariesProperty}, m_crossFsCheck,
                    [this, vm] { m_crossFsCheck->setChecked(vm->CrossFilesystemBoundaries()); });
    connect(m_crossFsCheck, &QCheckBox::toggled, vm,
            &SettingsViewModel::SetCrossFilesystemBoundaries);
}

void SettingsDialog::BindThemes()
{
    SettingsViewModel* vm = m_settings.get();
    // The list and the selection: a new list is filled in again; the selection (also a refused
    // one announced again) picks the theme in force.
    const auto select = [this, vm] {
        const std::optional<ThemeInfo>& selected = vm->SelectedTheme();
        // Row numbers are positions in Themes. Without a selected theme, or with one that is not
        // in the list, the index is -1 and the box shows no choice.
        m_themeCombo->setCurrentIndex(selected ? int(vm->Themes().indexOf(*selected)) : -1);
    };
    Binding::OneWay(vm, {SettingsViewModel::ThemesProperty}, m_themeCombo, [this, vm, select] {
        m_themeCombo->clear();
        for (const ThemeInfo& theme : vm->Themes())
            m_themeCombo->addItem(theme.DisplayName());
        // Clearing the box loses the current row, and the first item added to an empty box becomes
        // current by itself, so the selection has to be applied after the loop.
        select();
    });
    Binding::OneWay(vm, {SettingsViewModel::SelectedThemeProperty}, m_themeCombo, select);
    connect(m_themeCombo, &QComboBox::activated, vm, [vm](int index) {
        if (index >= 0 && index < vm->Themes().size())
            vm->SetSelectedTheme(vm->Themes()[index]);
    });
}

} // namespace harkel::ui
