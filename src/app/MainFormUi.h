// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window's controls, and how they show the setup model.

#include "fuses/FuseModel.h"
#include "operations/SetupModel.h"

#include <QCoreApplication>

#include <array>
#include <utility>

class QAction;
class QCheckBox;
class QComboBox;
class QFont;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class QLineEdit;
class QWidget;
class TAdapterBox;
class TDialogs;
class TFilenameEdit;
class TOutputConsole;
class TPortBox;
struct TPortList;
class TSession;
class TNamedFusePanel;
struct TFileDialogOptions;

/**
 * The main window's controls: where each sits, its caption and its name, and the tab order.
 * Only the window holds one (privately); everything else reaches a control by its object name,
 * which is the member's name.
 */
struct TMainFormUi {
    Q_DECLARE_TR_FUNCTIONS(TMainForm)

public:
    /**
     * Gives the window its frame, size and font, then makes every control inside it; file dialogs
     * of the two file edits go through dialogs.
     */
    void setupUi(QWidget* window, TDialogs* dialogs);

    /** The window's font: Tahoma 8 where it is installed, narrow fonts of that size elsewhere. */
    static QFont WindowFont();

    /** The group box and the value label of a fuse group (TFuseGroup). */
    QGroupBox* fuseGroupBox(int group) const;
    QLabel* fuseLabel(int group) const;

    /** Shows a classic group's bit boxes and value label (its tool tip in words) as the model holds them. */
    void showFuseByte(const TSetupModel& model, int group);
    /** Shows every bit box's caption, presence and state, and the groups the chip has; none for named bytes. */
    void showFuseLayout(const TSetupModel& model);
    /**
     * Shows the port list the session made for the adapter, the programming clock or the baud
     * rate beside it; returns the port box's line edit when it has just become editable (a USB adapter).
     */
    QLineEdit* showPortList(const TPortList& list, const QString& adapter);
    /** Marks the adapters the session found plugged in at its last reading. */
    void showPlugged(const TSession& session);
    /** Selects the adapter's row by its avrdude id (the last row for any other programmer), quietly. */
    void showAdapter(const QString& adapter);
    /** The avrdude id of the adapter row chosen; empty for the last row, any other programmer. */
    QString chosenAdapter() const;

    /** Makes the panel of a UPDI or TPI chip's named fuse bytes, hidden, in the bit groups' place. */
    TNamedFusePanel* addNamedFusePanel(TSetupModel* model);
    /** Enables the buttons and actions that start a run while none is running; Stop shows in Exit's place. */
    void showRunning(bool running);
    /**
     * Why the adapter cannot reach the fuse and lock bytes (a bootloader), for the fuse panel's Read and
     * Write: disabled, with the reason as their tool tip; empty when it can.
     */
    void showFuseAccess(const QString& unreachable);
    /** Enables the EEPROM file and box for a chip with EEPROM; the tool tip says why not. */
    void showEeprom(bool hasEeprom);
    /** Shows in the chip list only the chips the adapter can reach (a new adapter only). */
    void showReachableChips(const QString& adapter);
    /**
     * Fills the chip list anew (the parts avrdude knows beyond the table have changed), the chip
     * chosen kept and the chips the adapter cannot reach left out again.
     */
    void refillChips(const QString& part, const QString& adapter);
    /** Selects the programming clock of that period, quietly. */
    void showClock(int bitClockUs);
    /** Selects the chip of that avrdude id in the chip list, quietly; none for a chip not listed. */
    void showPart(const QString& part);
    /** Selects a list's item without raising its change event; an index outside the list selects none. */
    static void SelectQuietly(QComboBox* list, int index);
    /** The fuse editor's caption, naming the fuse settings file it shows (none: the caption alone). */
    void showFuseCaption(const QString& fileName);
    /** The bit box prefix + digit names, e.g. fuseBox("ckbLow", 0) is ckbLow0; raises for no such box. */
    QCheckBox* fuseBox(const QString& prefix, int bit) const;
    /** The file dialogs of fuse settings files and of chip images. */
    static TFileDialogOptions FuseFileDialogOptions();
    static TFileDialogOptions ChipImageDialogOptions(const QString& title);

    /** The item data role of an adapter row's avrdude id ("usbasp"). */
    static constexpr int AdapterRole = Qt::UserRole;
    /** The option and exit-mode boxes with the options they stand for. */
    std::array<std::pair<QCheckBox*, TRunOption>, RunOptionCount> optionBoxes() const;

    QGroupBox* GroupBox1 = nullptr;
    TFilenameEdit* edFlash = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TFilenameEdit* edEeprom = nullptr;
    QGroupBox* GroupBox3 = nullptr;
    /** The adapters of Adapters(), then one item for any other programmer avrdude knows. */
    TAdapterBox* cbProgrammer = nullptr;
    /** LPT1..3, "USB", or the serial ports there are (each item's data the port avrdude is given). */
    TPortBox* cbPort = nullptr;
    /** A serial adapter's baud rate, in cbClock's place; each item's data the rate. */
    QComboBox* cbBaud = nullptr;
    QComboBox* cbMCU = nullptr;
    /** The programming clock ("-B"), each item's data its period in microseconds (0: the adapter's). */
    QComboBox* cbClock = nullptr;
    QGroupBox* gbxFuse = nullptr;
    QFrame* plFuse = nullptr;
    QLabel* lbLow = nullptr;
    QLabel* lbHigh = nullptr;
    QLabel* lbExt = nullptr;
    QLabel* lbLock = nullptr;
    QGroupBox* gbxLowByte = nullptr;
    QGroupBox* gbxHighByte = nullptr;
    QGroupBox* gbxExtByte = nullptr;
    QGroupBox* gbxLockByte = nullptr;
    QToolButton* sbnRead = nullptr;
    QToolButton* sbnWrite = nullptr;
    QToolButton* sbnDefault = nullptr;
    QToolButton* sbnSave = nullptr;
    QToolButton* sbnLoad = nullptr;
    QToolButton* sbnDetect = nullptr;
    QGroupBox* GroupBox9 = nullptr;
    QCheckBox* ckbVerify = nullptr;
    QCheckBox* ckbErase = nullptr;
    QCheckBox* ckbFlash = nullptr;
    QCheckBox* ckbEerpom = nullptr;
    QCheckBox* ckbFuse = nullptr;
    QCheckBox* ckbLock = nullptr;
    QCheckBox* ckbProgress = nullptr;
    QCheckBox* ckbDelay = nullptr;
    QGroupBox* GroupBox5 = nullptr;
    QCheckBox* ckbReset = nullptr;
    QCheckBox* ckbNoReset = nullptr;
    QCheckBox* ckbVCC = nullptr;
    QCheckBox* ckbNoVCC = nullptr;
    TOutputConsole* mmOutput = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QPushButton* btnErase = nullptr;
    QPushButton* btnProgram = nullptr;
    QPushButton* btnVerify = nullptr;
    QPushButton* btnRead = nullptr;
    QPushButton* btnExit = nullptr;
    QPushButton* btnStop = nullptr;
    /** Opens the production window: Ctrl+Shift+P, or the window's context menu. */
    QAction* actProduction = nullptr;
    /** In the context menu: every memory of the chip into one chip image file, and such a file onto a chip. */
    QAction* actSaveChip = nullptr;
    QAction* actProgramImage = nullptr;
    /** The bit boxes by group and bit ("ckbLow0" is fuseBoxes[0][0]), and the four byte captions. */
    QCheckBox* fuseBoxes[FuseGroupCount][FuseBitCount] = {};
    QLabel* fuseCaptions[FuseGroupCount] = {};
    /** The adapter the chip list last left out unreachable chips for. */
    QString chipListAdapter;
    bool chipListShown = false;

private:
    void updateFuseToolTip(const TSetupModel& model, int group);
    void showFuseButtons();

    bool m_running = false;
    QString m_fusesUnreachable;
};
