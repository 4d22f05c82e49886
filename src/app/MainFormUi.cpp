// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's controls: where each sits, its caption and name; and how they show the model.
#include "app/MainFormUi.h"
#include "app/AdapterBox.h"

#include "app/AppIcon.h"
#include "app/DeviceList.h"
#include "app/Dialogs.h"
#include "app/FilenameEdit.h"
#include "app/NamedFusePanel.h"
#include "app/OutputConsole.h"
#include "app/PortBox.h"
#include "base/Adapters.h"
#include "base/Devices.h"
#include "base/Error.h"
#include "base/ProgrammingClock.h"
#include "fuses/DeviceFacts.h"
#include "fuses/FuseFile.h"
#include "fuses/FuseMeaning.h"
#include "fuses/FuseModel.h"
#include "operations/Session.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Translated where used, so that they follow the installed language.
const char* const kFuseCaption = QT_TRANSLATE_NOOP("TMainForm", "熔丝位设置");
// The callers translate this text alone and append the file patterns afterwards, so no translation
// can alter a pattern.
const char* const kAllFiles = QT_TRANSLATE_NOOP("TMainForm", "所有文件");

// The extended boxes are all as wide as bit 0's: newer chips name BODLEVEL2 or HWBE there.
const int kBitBoxWidths[FuseGroupCount] = { 82, 81, 82, 54 };

// Returns the widget in its own type W, so that making, naming and placing fit in one expression
// and the caller can still use the subclass's methods. Coordinates are relative to the parent,
// which the constructor call must already have set.
template <class W>
W* Place(W* widget, const char* name, int x, int y, int width, int height)
{
    // The name is copied into the object's own string, so a caller may pass a buffer that dies
    // soon after, as the bit box names do.
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(x, y, width, height);
    return widget;
}

// Children of the box are placed from its outer corner, caption included; that is why their first
// row starts at y 16 or 18 rather than at 0.
QGroupBox* MakeGroupBox(QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h)
{
    return Place(new QGroupBox(caption, parent), name, x, y, w, h);
}

QCheckBox* MakeCheckBox(
    QWidget* parent, const char* name, const QString& caption, int x, int y, int w, int h, bool checked = false)
{
    auto* box = Place(new QCheckBox(caption, parent), name, x, y, w, h);
    // The box is new and nothing is connected to it yet, so setting its initial state runs no
    // handler.
    box->setChecked(checked);
    return box;
}

// The bottom row of the window: callers step x by 80, from 115 to 435, which leaves 5 pixels
// between buttons 75 wide.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, int x)
{
    return Place(new QPushButton(caption, parent), name, x, 473, 75, 23);
}

QToolButton* MakeSpeedButton(QWidget* parent, const char* name, const QString& caption, int x)
{
    auto* button = Place(new QToolButton(parent), name, x, 218, 52, 22);
    button->setText(caption);
    button->setAutoRaise(true);
    // A click leaves the keyboard focus where it was, and Tab passes these buttons by; so they are
    // absent from the tab order in setupUi.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QComboBox* MakeList(QWidget* parent, const char* name, int y, const QStringList& items)
{
    auto* list = Place(new QComboBox(parent), name, 8, y, 120, 21);
    list->addItems(items);
    FitDropDownToItems(list);
    return list;
}

// For the strip of byte values, which is 20 high. A caption 41 wide at x 17 ends at 58, exactly
// where its value label starts.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, int x, int width)
{
    return Place(new QLabel(caption, parent), name, x, 3, width, 13);
}

TFilenameEdit* MakeFilenameEdit(QWidget* parent, const char* name, const QString& filter)
{
    auto* edit = Place(new TFilenameEdit(parent), name, 8, 18, 343, 21);
    edit->setDialogTitle(TMainFormUi::tr("打开..."));
    edit->setDefaultExt(QStringLiteral("hex"));
    edit->setFilter(filter);
    return edit;
}

// A bit box's caption, tool tip, state and whether the user may change it.
void LoadBitBox(QCheckBox* box, const TFuseBitState& bit)
{
    const QSignalBlocker blocker(box);
    box->setChecked(bit.present && bit.programmed);
    box->setText(bit.present ? bit.name : QString());
    box->setToolTip(bit.present ? bit.text : QString());
    box->setEnabled(bit.present && !bit.locked);
}

} // namespace

void TMainFormUi::setupUi(QWidget* window, TDialogs* dialogs)
{
    window->setObjectName(QStringLiteral("MainForm"));
    window->setWindowTitle(QStringLiteral("QELTA 1.1"));
    // A fixed-size dialog frame: close and context-help boxes, no minimize or maximize.
    window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(519, 503);
    window->move(318, 92);
    window->setWindowIcon(ApplicationIcon());
    window->setBackgroundRole(QPalette::Button);
    window->setAutoFillBackground(true);
    // Before any control exists: each takes the font as it is made, instead of every one of
    // them being told of a new font and laid out again afterwards.
    window->setFont(WindowFont());

    GroupBox1 = MakeGroupBox(window, "GroupBox1", QStringLiteral("FLASH"), 8, 6, 359, 51);
    edFlash = MakeFilenameEdit(GroupBox1, "edFlash", tr(kAllFiles) + QStringLiteral(" (*.hex)|*.hex|*.hex|*.hex"));
    GroupBox2 = MakeGroupBox(window, "GroupBox2", QStringLiteral("EEPROM"), 8, 64, 359, 54);
    edEeprom = MakeFilenameEdit(
        GroupBox2, "edEeprom", tr(kAllFiles) + QStringLiteral(" (*.hex;*.eep)|*.hex;*.eep|*.hex|*.hex|*.eep|*.eep"));
    edFlash->setDialogs(dialogs);
    edEeprom->setDialogs(dialogs);

    GroupBox3 = MakeGroupBox(window, "GroupBox3", tr("编程器及器件"), 372, 6, 139, 112);
    cbProgrammer = Place(new TAdapterBox(GroupBox3), "cbProgrammer", 8, 18, 120, 21);
    // Each adapter's row holds its avrdude id (AdapterRole); the last row, any other programmer, none.
    for (const TAdapter& adapter : Adapters())
        cbProgrammer->addItem(QLatin1String(adapter.name), QLatin1String(adapter.id));
    cbProgrammer->addItem(tr("其他 avrdude 编程器…"));
    cbProgrammer->setItemData(cbProgrammer->count() - 1, tr("avrdude 认识的任何一种编程器"), Qt::ToolTipRole);
    cbPort = Place(new TPortBox(GroupBox3), "cbPort", 8, 50, 120, 21);
    cbPort->addItems({ QStringLiteral("LPT1"), QStringLiteral("LPT2"), QStringLiteral("LPT3") });
    // The port list shares its row with the programming clock.
    cbPort->resize(50, 21);
    cbClock = Place(new QComboBox(GroupBox3), "cbClock", 62, 50, 66, 21);
    for (int period : ProgrammingClock::Choices())
        cbClock->addItem(period == 0 ? tr("自动") : ProgrammingClock::ShortClockText(period), period);
    cbClock->setToolTip(tr("编程时钟（avrdude -B）：芯片时钟很慢时选慢一些，须低于芯片时钟的四分之一"));
    // A serial adapter has a baud rate where the others have a programming clock.
    cbBaud = Place(new QComboBox(GroupBox3), "cbBaud", 62, 50, 66, 21);
    for (int rate : BaudRates())
        cbBaud->addItem(QString::number(rate), rate);
    cbBaud->setToolTip(tr("串口的波特率（avrdude -b）"));
    cbBaud->setVisible(false);
    cbMCU = MakeList(GroupBox3, "cbMCU", 82, QStringList());
    TDeviceList::Fill(cbMCU);
    // Typing narrows the list to the chips whose names contain what was typed.
    cbMCU->setEditable(true);
    cbMCU->setInsertPolicy(QComboBox::NoInsert);
    cbMCU->completer()->setCompletionMode(QCompleter::PopupCompletion);
    cbMCU->completer()->setFilterMode(Qt::MatchContains);
    cbMCU->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    cbMCU->setCurrentIndex(-1);
    // Text typed into the device list that names no chip goes back to the chip selected.
    QObject::connect(cbMCU->lineEdit(), &QLineEdit::editingFinished, cbMCU, [list = cbMCU] {
        const QString shown = list->itemText(list->currentIndex());
        if (list->currentText() != shown)
            list->setEditText(shown);
    });

    gbxFuse = MakeGroupBox(window, "gbxFuse", tr(kFuseCaption), 8, 121, 359, 243);
    plFuse = Place(new QFrame(gbxFuse), "plFuse", 8, 16, 343, 20);
    plFuse->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    fuseCaptions[fgLow] = MakeLabel(plFuse, "Label1", tr("低字节:"), 17, 41);
    lbLow = MakeLabel(plFuse, "lbLow", QStringLiteral("0xFF"), 58, 26);
    fuseCaptions[fgHigh] = MakeLabel(plFuse, "Label3", tr("高字节:"), 96, 41);
    lbHigh = MakeLabel(plFuse, "lbHigh", QStringLiteral("0xFF"), 137, 26);
    fuseCaptions[fgExt] = MakeLabel(plFuse, "Label5", tr("扩展位:"), 175, 41);
    lbExt = MakeLabel(plFuse, "lbExt", QStringLiteral("0xFF"), 216, 26);
    fuseCaptions[fgLock] = MakeLabel(plFuse, "Label7", tr("加密位:"), 254, 41);
    lbLock = MakeLabel(plFuse, "lbLock", QStringLiteral("0xFF"), 295, 26);

    gbxLowByte = MakeGroupBox(gbxFuse, "gbxLowByte", tr("熔丝低位"), 8, 39, 90, 179);
    gbxHighByte = MakeGroupBox(gbxFuse, "gbxHighByte", tr("熔丝高位"), 101, 39, 90, 179);
    gbxExtByte = MakeGroupBox(gbxFuse, "gbxExtByte", tr("扩展位"), 194, 39, 90, 179);
    gbxLockByte = MakeGroupBox(gbxFuse, "gbxLockByte", tr("加密位"), 287, 39, 65, 179);
    for (int group = 0; group < FuseGroupCount; ++group) {
        QGroupBox* box = fuseGroupBox(group);
        for (int bit = 0; bit < FuseBitCount; ++bit) {
            const QByteArray name = FuseGroups()[group].prefix + QByteArray::number(bit);
            const int width = kBitBoxWidths[group];
            // The captions are the model's bit names (ShowFuseLayout).
            QCheckBox* check = MakeCheckBox(box, name.constData(), QString(), 6, 16 + (7 - bit) * 20, width, 17);
            fuseBoxes[group][bit] = check;
        }
    }
    sbnRead = MakeSpeedButton(gbxFuse, "sbnRead", tr("读出(&G)"), 83);
    sbnWrite = MakeSpeedButton(gbxFuse, "sbnWrite", tr("写入(&W)"), 137);
    sbnDefault = MakeSpeedButton(gbxFuse, "sbnDefault", tr("默认(&D)"), 191);
    sbnSave = MakeSpeedButton(gbxFuse, "sbnSave", tr("保存(&S)"), 245);
    sbnLoad = MakeSpeedButton(gbxFuse, "sbnLoad", tr("加载(&L)"), 300);
    sbnDetect = MakeSpeedButton(gbxFuse, "sbnDetect", tr("识别(&I)"), 29);
    sbnDetect->setToolTip(tr("读取芯片签名，在器件列表中选中编程器上的芯片"));

    GroupBox9 = MakeGroupBox(window, "GroupBox9", tr("编程选项"), 372, 121, 139, 182);
    ckbVerify = MakeCheckBox(GroupBox9, "ckbVerify", tr("芯片检验"), 6, 16, 115, 17, true);
    ckbErase = MakeCheckBox(GroupBox9, "ckbErase", tr("芯片擦除"), 6, 36, 115, 17, true);
    ckbFlash = MakeCheckBox(GroupBox9, "ckbFlash", tr("编程FLASH"), 6, 56, 115, 17, true);
    ckbEerpom = MakeCheckBox(GroupBox9, "ckbEerpom", tr("编程EEPROM"), 6, 76, 115, 17, true);
    ckbFuse = MakeCheckBox(GroupBox9, "ckbFuse", tr("编程熔丝位"), 6, 96, 115, 17, true);
    ckbLock = MakeCheckBox(GroupBox9, "ckbLock", tr("编程加密位"), 6, 116, 115, 17, true);
    ckbProgress = MakeCheckBox(GroupBox9, "ckbProgress", tr("显示进度条"), 6, 136, 115, 17, true);
    ckbDelay = MakeCheckBox(GroupBox9, "ckbDelay", tr("显示设备信息"), 6, 156, 115, 17);

    GroupBox5 = MakeGroupBox(window, "GroupBox5", tr("退出模式"), 372, 306, 139, 58);
    ckbReset = MakeCheckBox(GroupBox5, "ckbReset", tr("复位"), 6, 16, 50, 17);
    ckbNoReset = MakeCheckBox(GroupBox5, "ckbNoReset", tr("不复位"), 70, 16, 60, 17);
    ckbVCC = MakeCheckBox(GroupBox5, "ckbVCC", tr("电源"), 6, 36, 50, 17);
    ckbNoVCC = MakeCheckBox(GroupBox5, "ckbNoVCC", tr("关电源"), 70, 36, 60, 17);

    mmOutput = Place(new TOutputConsole(window), "mmOutput", 8, 370, 502, 98);
    CheckBox1 = MakeCheckBox(window, "CheckBox1", tr("总在最上面"), 8, 476, 82, 17);
    btnErase = MakeButton(window, "btnErase", tr("擦除(&E)"), 115);
    btnProgram = MakeButton(window, "btnProgram", tr("编程(&P)"), 195);
    btnVerify = MakeButton(window, "btnVerify", tr("校验(&V)"), 275);
    btnRead = MakeButton(window, "btnRead", tr("读取(&R)"), 355);
    btnExit = MakeButton(window, "btnExit", tr("退出(&X)"), 435);
    btnStop = MakeButton(window, "btnStop", tr("停止(&S)"), 435);
    btnStop->setVisible(false);
    btnProgram->setDefault(true);

    // Opens the production window.
    actProduction = new QAction(tr("批量生产(&M)…"), window);
    actProduction->setObjectName(QStringLiteral("actProduction"));
    actProduction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    actProduction->setShortcutContext(Qt::WindowShortcut);
    // Every memory of the chip into one file, and that file onto the next chip.
    actSaveChip = new QAction(tr("保存整片芯片(&W)…"), window);
    actSaveChip->setObjectName(QStringLiteral("actSaveChip"));
    actProgramImage = new QAction(tr("从芯片映像编程(&I)…"), window);
    actProgramImage->setObjectName(QStringLiteral("actProgramImage"));
    // Production runs live in a window of their own; the main window offers it by shortcut and
    // in its context menu, so that its own layout stays as it is.
    window->addAction(actProduction);
    window->addAction(actSaveChip);
    window->addAction(actProgramImage);
    window->setContextMenuPolicy(Qt::ActionsContextMenu);

    // Tab order: the window's children in their order, each group box's
    // controls top to bottom, the bit boxes from bit 0 up.
    QList<QWidget*> order { edFlash, edEeprom, cbProgrammer, cbPort, cbClock, cbBaud, cbMCU };
    for (int group = 0; group < FuseGroupCount; ++group) {
        for (int bit = 0; bit < FuseBitCount; ++bit)
            order << fuseBoxes[group][bit];
    }
    order << ckbVerify << ckbErase << ckbFlash << ckbEerpom << ckbFuse << ckbLock << ckbProgress << ckbDelay << btnErase
          << btnProgram << btnVerify << btnRead << btnExit << ckbReset << ckbNoReset << ckbNoVCC << ckbVCC << mmOutput
          << btnStop << CheckBox1;
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QFont TMainFormUi::WindowFont()
{
    // The layout is drawn for Tahoma 8; where Tahoma is missing, narrow
    // fonts of the same size keep the captions inside their boxes, and the
    // CJK font covers the Chinese captions.
    static const bool substituted = [] {
        // The substitution table belongs to the whole application, so filling it once serves all
        // later calls; the static variable exists only to run this once. Qt tries the names in the
        // order given.
        QFont::insertSubstitutions(QStringLiteral("Tahoma"),
            { QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Liberation Sans Narrow"),
                QStringLiteral("Arial"), QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC") });
        return true;
    }();
    Q_UNUSED(substituted);
    QFont windowFont(QStringLiteral("Tahoma"), 8);
    // Hinted in full, as Windows draws Tahoma: sharp at 8 points, and drawn by
    // the fonts' own hinting instructions. The lighter hinting FreeType does
    // otherwise goes through its auto-hinter, which first studies every font it
    // meets, the whole CJK font included: a sixth of the work before the window
    // is first on the screen.
    windowFont.setHintingPreference(QFont::PreferFullHinting);
    return windowFont;
}

// The array must follow the order of TFuseGroup. The index is not range-checked, and the pointers
// are null until setupUi has made the boxes.
QGroupBox* TMainFormUi::fuseGroupBox(int group) const
{
    QGroupBox* const boxes[FuseGroupCount] = { gbxLowByte, gbxHighByte, gbxExtByte, gbxLockByte };
    return boxes[group];
}

// Same order and same preconditions as fuseGroupBox, so one group number finds both the box and
// its value label.
QLabel* TMainFormUi::fuseLabel(int group) const
{
    QLabel* const labels[FuseGroupCount] = { lbLow, lbHigh, lbExt, lbLock };
    return labels[group];
}

void TMainFormUi::showFuseByte(const TSetupModel& model, int group)
{
    if (group < 0 || group >= FuseGroupCount || model.hasNamedFuses())
        return; // the named bytes' panel shows their values
    for (int bit = 0; bit < FuseBitCount; ++bit) {
        QCheckBox* box = fuseBoxes[group][bit];
        const QSignalBlocker blocker(box);
        box->setChecked(model.bitProgrammed(group, bit));
    }
    fuseLabel(group)->setText(ByteText(model.fuseByte(group)));
    updateFuseToolTip(model, group);
    // The low and the high byte explain each other (CKOPT and the clock source).
    if (group == fgLow || group == fgHigh)
        updateFuseToolTip(model, group == fgLow ? fgHigh : fgLow);
}

void TMainFormUi::updateFuseToolTip(const TSetupModel& model, int group)
{
    // In words for the device avrdude is given, whatever captions the boxes show.
    const TDeviceFacts* facts = DeviceFactsForCode(model.effectivePart());
    if (!facts) {
        fuseLabel(group)->setToolTip(QString());
        return;
    }
    TFuseBytes bytes = model.presentBytes();
    bytes[std::size_t(group)] = std::uint8_t(model.fuseByte(group));
    fuseLabel(group)->setToolTip(TFuseMeaning::ToolTip(*facts, group, bytes));
}

void TMainFormUi::showFuseLayout(const TSetupModel& model)
{
    // A UPDI or TPI chip's named bytes take the place of the four bit groups.
    const bool named = model.hasNamedFuses();
    plFuse->setVisible(!named);
    for (int group = 0; group < FuseGroupCount; ++group) {
        // A chip shows only the bytes it has (an ATtiny13A two fuse bytes and the lock byte).
        const bool present = !named && model.bytePresent(group);
        fuseGroupBox(group)->setVisible(present);
        fuseCaptions[group]->setVisible(present);
        fuseLabel(group)->setVisible(present);
        for (int bit = 0; bit < FuseBitCount && !named; ++bit)
            LoadBitBox(fuseBoxes[group][bit], model.fuseByteState(group).bits[std::size_t(bit)]);
    }
    for (int group = 0; group < FuseGroupCount && !named; ++group)
        showFuseByte(model, group);
}

void TMainFormUi::showPlugged(const TSession& session)
{
    for (int row = 0; row < cbProgrammer->count(); ++row) {
        const QString id = cbProgrammer->itemData(row, AdapterRole).toString();
        if (!id.isEmpty())
            cbProgrammer->setPlugged(row, session.isPlugged(id));
    }
}

void TMainFormUi::showAdapter(const QString& adapter)
{
    // An adapter the list has no row of is any other programmer's, the last row.
    const int known = cbProgrammer->findData(adapter, AdapterRole);
    const QSignalBlocker blocker(cbProgrammer);
    cbProgrammer->setCurrentIndex(known >= 0 || adapter.isEmpty() ? known : cbProgrammer->count() - 1);
}

QString TMainFormUi::chosenAdapter() const { return cbProgrammer->currentData(AdapterRole).toString(); }

QLineEdit* TMainFormUi::showPortList(const TPortList& list, const QString& adapter)
{
    cbProgrammer->setItemText(
        cbProgrammer->count() - 1, list.other ? adapter + QStringLiteral(" …") : tr("其他 avrdude 编程器…"));
    const QSignalBlocker blocker(cbPort);
    cbPort->clear();
    cbClock->setVisible(!list.serial);
    cbBaud->setVisible(list.serial);
    cbPort->view()->setMinimumWidth(list.serial ? 320 : 0);
    QLineEdit* madeEditable = nullptr;
    if (list.usb && !cbPort->isEditable()) {
        cbPort->setEditable(true);
        cbPort->setInsertPolicy(QComboBox::NoInsert);
        madeEditable = cbPort->lineEdit();
    } else if (!list.usb) {
        cbPort->setEditable(false);
    }
    for (const TPortListItem& item : list.items)
        cbPort->addItem(item.text, item.port);
    cbPort->setCurrentIndex(list.current);
    if (!list.editText.isEmpty())
        cbPort->setEditText(list.editText);
    // The box is narrow: a serial port's whole name is at hand under the mouse.
    cbPort->setToolTip(list.serial ? cbPort->currentText()
            : list.usb             ? tr("USB；有两个同样的编程器时，可以输入其中一个的序列号")
                                   : QString());
    if (list.serial) {
        int baudIndex = cbBaud->findData(list.baud);
        if (baudIndex < 0 && list.baud > 0) {
            cbBaud->addItem(QString::number(list.baud), list.baud);
            baudIndex = cbBaud->count() - 1;
        }
        cbBaud->setCurrentIndex(baudIndex);
    }
    return madeEditable;
}

std::array<std::pair<QCheckBox*, TRunOption>, RunOptionCount> TMainFormUi::optionBoxes() const
{
    return { { { ckbVerify, TRunOption::Verify }, { ckbErase, TRunOption::Erase }, { ckbFlash, TRunOption::Flash },
        { ckbEerpom, TRunOption::Eeprom }, { ckbFuse, TRunOption::Fuse }, { ckbLock, TRunOption::Lock },
        { ckbProgress, TRunOption::Progress }, { ckbDelay, TRunOption::DeviceInfo },
        { ckbReset, TRunOption::ExitReset }, { ckbNoReset, TRunOption::ExitNoReset }, { ckbVCC, TRunOption::ExitVcc },
        { ckbNoVCC, TRunOption::ExitNoVcc } } };
}

TNamedFusePanel* TMainFormUi::addNamedFusePanel(TSetupModel* model)
{
    auto* panel = new TNamedFusePanel(model, gbxFuse);
    panel->setGeometry(8, 16, 343, 204);
    panel->hide();
    QWidget::setTabOrder(cbMCU, panel);
    return panel;
}

void TMainFormUi::showRunning(bool running)
{
    m_running = running;
    for (QWidget* control : std::initializer_list<QWidget*> {
             btnErase, btnProgram, btnVerify, btnRead, sbnDefault, sbnLoad, sbnSave, sbnDetect })
        control->setEnabled(!running);
    showFuseButtons();
    actSaveChip->setEnabled(!running);
    actProgramImage->setEnabled(!running);
    btnExit->setVisible(!running);
    btnStop->setVisible(running);
}

void TMainFormUi::showFuseAccess(const QString& unreachable)
{
    m_fusesUnreachable = unreachable;
    showFuseButtons();
}

void TMainFormUi::showFuseButtons()
{
    for (QToolButton* button : { sbnRead, sbnWrite }) {
        button->setEnabled(!m_running && m_fusesUnreachable.isEmpty());
        button->setToolTip(m_fusesUnreachable);
    }
}

void TMainFormUi::showEeprom(bool hasEeprom)
{
    // A chip without EEPROM (the TPI chips) has nothing for the file or the box to program.
    const QString why = hasEeprom ? QString() : tr("这个芯片没有EEPROM");
    for (QWidget* control : std::initializer_list<QWidget*> { GroupBox2, ckbEerpom }) {
        control->setEnabled(hasEeprom);
        control->setToolTip(why);
    }
}

void TMainFormUi::showReachableChips(const QString& adapter)
{
    if (adapter == chipListAdapter && chipListShown)
        return;
    chipListAdapter = adapter;
    chipListShown = true;
    TDeviceList::ShowReachableBy(cbMCU, adapter);
}

void TMainFormUi::refillChips(const QString& part, const QString& adapter)
{
    {
        const QSignalBlocker blocker(cbMCU);
        cbMCU->clear();
        TDeviceList::Fill(cbMCU);
    }
    chipListShown = false;
    showReachableChips(adapter);
    showPart(part);
}

void TMainFormUi::showClock(int bitClockUs)
{
    if (cbClock->currentData().toInt() != bitClockUs)
        SelectQuietly(cbClock, cbClock->findData(bitClockUs));
}

void TMainFormUi::showPart(const QString& part) { SelectQuietly(cbMCU, cbMCU->findData(part, TDeviceList::PartRole)); }

void TMainFormUi::SelectQuietly(QComboBox* list, int index)
{
    const QSignalBlocker blocker(list);
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void TMainFormUi::showFuseCaption(const QString& fileName)
{
    gbxFuse->setTitle(
        fileName.isEmpty() ? tr(kFuseCaption) : tr(kFuseCaption) + QStringLiteral(" - ") + FuseFileBaseName(fileName));
}

QCheckBox* TMainFormUi::fuseBox(const QString& prefix, int bit) const
{
    const int group = FuseGroupOfPrefix(prefix);
    if (group < 0 || bit < 0 || bit >= FuseBitCount)
        throw QeltaError(tr("没有名为 %1%2 的位复选框").arg(prefix).arg(bit));
    return fuseBoxes[group][bit];
}

TFileDialogOptions TMainFormUi::FuseFileDialogOptions()
{
    TFileDialogOptions options;
    options.filter = QStringLiteral("*.fuse|*.fuse|") + tr(kAllFiles) + QStringLiteral("(*.*)|*.*");
    options.defaultExt = QStringLiteral("fuse");
    return options;
}

TFileDialogOptions TMainFormUi::ChipImageDialogOptions(const QString& title)
{
    TFileDialogOptions options;
    options.title = title;
    options.filter = tr("芯片映像") + QStringLiteral("(*.hex)|*.hex|") + tr(kAllFiles) + QStringLiteral("(*.*)|*.*");
    options.defaultExt = QStringLiteral("hex");
    return options;
}
