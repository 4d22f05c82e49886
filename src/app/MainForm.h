// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Dialogs.h"
#include "app/MainFormUi.h"
#include "app/NamedFusePanel.h"
#include "base/AppPaths.h"
#include "base/SerialPorts.h"
#include "fuses/FuseWriteGuard.h"
#include "operations/CommandLine.h"
#include "operations/FailureExplainer.h"
#include "operations/SetupModel.h"

#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;
class TAvrdudeProgrammerProbe;
class TAvrdudeRun;
class TChipOperation;
class TSetupModel;
struct TChipVerdict;
struct TFuseReadback;
class TAvrdudeVersionProbe;
class TChildProcess;
class TFilenameEdit;
class TOutputConsole;
class TPortDriverCheck;
class TProductionWindow;
class QAction;
struct TCommandOptions;

/**
 * The program's one window. It owns every control and the two child-process
 * runners, and keeps the program's event handlers under their usual names;
 * each handler reads the controls, calls the plain classes that know the
 * formats and rules (command line, fuse model, part and fuse files, settings)
 * and writes the result back.
 *
 * Every handler runs guarded: an error raised inside it ends the handler and
 * is shown in the application's error box, and the program carries on.
 */
class TMainForm : public QWidget {
    Q_OBJECT

public:
    /**
     * Builds the window and runs FormCreate. appDir is the folder the
     * companions (bin/, part/, config.ini) are looked for in, ending in a
     * separator; empty means the executable's folder. dialogs is the seam all
     * modal windows go through; null means the real ones.
     */
    explicit TMainForm(
        const QString& appDir = QString(), std::unique_ptr<TDialogs> dialogs = nullptr, QWidget* parent = nullptr);
    /** Builds the window with the given places for its files (those of an installed copy, say). */
    TMainForm(const TAppPaths& paths, std::unique_ptr<TDialogs> dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    // Window-level routines.
    QString GetAppDir() const { return FAppDir; }
    /** Where config.ini and the files avrdude writes live for this program folder and user. */
    const TAppPaths& Paths() const { return FPaths; }
    QMessageBox::StandardButton ShowMessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    void FormCreate();
    void FormClose();
    void btnExitClick();
    void CheckBox1Click();

    // Fuse bit model.
    int GetFuseByte(const QString& prefix) const;
    void SetFuseByte(const QString& prefix, int value);
    void UpdateLowLabel();
    void UpdateHighLabel();
    void UpdateExtLabel();
    void UpdateLockLabel();
    void HookFuseBoxes();
    /** The bit box prefix + digit names, e.g. FuseBox("ckbLow", 0) is ckbLow0. */
    QCheckBox* FuseBox(const QString& prefix, int bit) const;

    // Part descriptions and fuse settings files.
    void cbMCUChange();
    void LoadPartDescription();
    void LoadBitBox(QCheckBox* box, const TFuseBitState& bit);
    void sbnDefaultClick();
    void sbnSaveClick();
    void sbnLoadClick();
    QString MakeFuseFileText() const;
    /** Applies a fuse settings file, checked whole first: a file bad anywhere changes nothing. */
    void LoadFuseFile(const QString& fileName);
    /** The fuse settings file whose name the editor's caption shows; empty when it shows none. */
    const QString& ShownFuseFile() const { return FFuseFile; }

    // Operations.
    void BuildCommandLine(TOperationKind kind);
    void btnProgramClick();
    void btnReadClick();
    void btnVerifyClick();
    void btnEraseClick();
    void sbnReadClick();
    void sbnWriteClick();
    /** Reads the chip's signature and selects the chip of the device list it belongs to. */
    void sbnDetectClick();
    /** Opens the production window (chip after chip from a job file), or raises it. */
    void actProductionClick();
    /** The production window once opened, else null. */
    TProductionWindow* ProductionWindow() const { return FProductionWindow; }
    void btnStopClick();
    void JvCreateProcess1Read(const QString& s, bool startsOnNewLine);
    void JvCreateProcess1Terminate(int exitCode);
    void AddOutputLine(const QString& text, bool clear);
    void ReplaceLastOutputLine(const QString& text);
    void UpdateButtons();
    /** The verdict on the last operation that ended (the same a production lane gives its chip). */
    const TChipVerdict& LastVerdict() const;
    /** Applies the fuse and lock bytes a read left behind, and says in words what the chip holds. */
    void ApplyFuseReadback(const TFuseReadback& readback);
    /** The same for a UPDI or TPI chip's named bytes. */
    void ApplyNamedFuseReadback(const TFuseReadback& readback);
    /**
     * Asks before a run that would write a setting that can lock a serial programmer out of the
     * chip; true when the run may start (nothing to ask, or the user said yes).
     */
    bool ConfirmFuseWrite(TOperationKind kind);
    /** The window's settings a command line is built from, as the controls show them now. */
    TCommandOptions CommandOptions() const;
    /** The text of the selected device ("ATmega88"), empty when none is selected. */
    QString McuText() const;
    /** Selects a device as if the user had chosen it. */
    void SelectDevice(int index);

    // Settings and the port driver check.
    void LoadSettings();
    void SaveSettings();
    /** At start: loads the fuse settings file the editor showed at the last close, when it is still there. */
    void LoadRememberedFuseFile();
    /**
     * At the very first start (no config.ini anywhere): asks avrdude in the background which
     * programmers it knows, and starts with USBasp when it lists no parallel-port "pony-stk200".
     */
    void ChooseStartingProgrammer();
    void cbProgrammerChange();
    /** The port list as it opens: the serial ports there are now, the chosen one kept. */
    void cbPortDropDown();
    void cbPortChange();
    void cbBaudChange();
    /** Fills the port list for the adapter; a serial adapter's port stays the model's. */
    void FillPortList();
    /** Asks which of the programmers avrdude lists to use (avrdude is asked first when need be). */
    void ChooseOtherProgrammer();
    /** At start: a remembered serial port that is not there is said in the console. */
    void ReportMissingSerialPort();
    void CheckPortDriver();
    /**
     * Runs the driver check that FormCreate scheduled for right after the window's first frame
     * (or a while later for a window that is not drawn); nothing once it ran or the window closes.
     */
    void StartPendingDriverCheck();
    bool IsDriverCheckPending() const;
    void InstallPortDriver();
    bool DriverOutputContains(const QString& text) const;
    void JvCreateProcess2Read(const QString& s, bool startsOnNewLine);
    void JvCreateProcess2Terminate(int exitCode);

    /** Where the port list takes the serial ports from: ListSerialPorts(), unless a test sets another. */
    void SetSerialPortSource(std::function<QList<TSerialPort>()> source) { FSerialPorts = std::move(source); }

    /** The last avrdude command line built, as shown in the console. */
    QString CmdLine() const { return FCmdLine; }
    /** What the user has set up: chip, adapter, port, clock, options, files and fuse bytes. */
    TSetupModel& Model() { return *FModel; }
    const TSetupModel& Model() const { return *FModel; }
    /** The panel of a UPDI or TPI chip's named fuse bytes. */
    TNamedFusePanel* NamedFuses() const { return FNamedFuses; }
    /** The avrdude run of the operation buttons, and its child process. */
    TAvrdudeRun* Run() const { return AvrdudeRun; }
    TChildProcess* ProgrammerProcess() const { return JvCreateProcess1; }
    /** The port driver check, and its child process. */
    TPortDriverCheck* DriverCheck() const { return PortDriverCheck; }
    TChildProcess* DriverCheckProcess() const { return JvCreateProcess2; }
    /** Asks avrdude for its version in the background (a fuse write needs it). */
    TAvrdudeVersionProbe* VersionProbe() const { return AvrdudeVersionProbe; }
    /** Asks avrdude for its programmers at the very first start; null otherwise. */
    TAvrdudeProgrammerProbe* ProgrammerProbe() const { return AvrdudeProgrammerProbe; }
    /** Starts the scheduled driver check when a window that is never drawn waited long enough. */
    QTimer* DriverCheckTimer() const { return DriverCheckLater; }

    /** Runs a handler: an error it raises ends it and is shown in the error box. */
    template <class Handler>
    void Guard(Handler&& handler);

    /** Shows the application's error box for a message, with the program's hint lines below it. */
    void ShowErrorBox(const QString& message, const QStringList& hints = {});
    /** Shows the error box for an error a handler raised. */
    void ReportError(const std::exception& error);

    TDialogs& Dialogs() const { return *FDialogs; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The controls; they show what the model holds.
    TMainFormUi ui;
    /** The avrdude run of the operation buttons; JvCreateProcess1 is its child process. */
    TAvrdudeRun* AvrdudeRun = nullptr;
    TChildProcess* JvCreateProcess1 = nullptr;
    /** The port driver check at start; JvCreateProcess2 is its child process. */
    TPortDriverCheck* PortDriverCheck = nullptr;
    TChildProcess* JvCreateProcess2 = nullptr;
    /** Asks avrdude for its version in the background (a fuse write needs it). */
    TAvrdudeVersionProbe* AvrdudeVersionProbe = nullptr;
    /** Asks avrdude for its programmers at the very first start; null otherwise. */
    TAvrdudeProgrammerProbe* AvrdudeProgrammerProbe = nullptr;
    /** Runs the scheduled driver check when a window that is never drawn waited long enough. */
    QTimer* DriverCheckLater = nullptr;

    void CreateControls();
    void SetWindowFont();
    void ConnectHandlers();
    void StartOperation(TOperationKind kind);
    void SetFuseCaption(const QString& fileName);
    void StartingProgrammerProbed();
    /** After a run: what the signature read found, and the offer to retry, select or read. */
    void FinishRun(const TChipVerdict& verdict);
    /** The command line's settings for a run of this kind (a fuse write asks avrdude's version). */
    TCommandOptions RunOptions(TOperationKind kind) const;
    void RunOperation(TOperationKind kind);
    void UpdateFuseLabel(int group);
    void UpdateFuseToolTip(int group);
    /** Sets a group's boxes and label from the model. */
    void ShowFuseByte(int group);
    /** Sets every box's caption, presence and state, and the groups shown, from the model. */
    void ShowFuseLayout();
    /** The option and exit-mode boxes with the options they stand for. */
    std::array<std::pair<QCheckBox*, TRunOption>, RunOptionCount> OptionBoxes() const;

    QString FCmdLine;
    QString FAppDir;
    TAppPaths FPaths;
    // What the user has set up; the controls show it.
    TSetupModel* FModel = nullptr;
    // The fuse bytes of a UPDI or TPI chip, shown in the four bit groups' place.
    TNamedFusePanel* FNamedFuses = nullptr;
    // The avrdude every run starts: bin/avrdude, or the one config.ini names.
    QString FAvrdude;
    // The fuse settings file the editor's caption names, and the one to load at start.
    QString FFuseFile;
    QString FRememberedFuseFile;
    // No config.ini was found at start; the user has picked a programmer or started a run since.
    bool FFirstStart = false;
    bool FProgrammerTouched = false;
    // "Another avrdude programmer…" was chosen before avrdude's list was known: ask once it is.
    bool FOtherProgrammerWanted = false;
    // The chip (avrdude's part) a run found locked; its erase asks first.
    QString FLockedPart;
    // The adapter the chip list last left out unreachable chips for.
    QString FDeviceListAdapter;
    std::function<QList<TSerialPort>()> FSerialPorts = ListSerialPorts;
    // Every operation button's run: avrdude, and the verdict on what it did.
    TChipOperation* FOperation = nullptr;
    std::unique_ptr<TDialogs> FDialogs;
    bool FClosing = false;
    /** The driver check FormCreate scheduled has not started yet. */
    bool FDriverCheckPending = false;
    /** Bytes read from the chip since start, and the write question built on them. */
    TFuseWriteGuard FFuseGuard;
    /** The production window, made when first opened. */
    TProductionWindow* FProductionWindow = nullptr;
};

template <class Handler>
void TMainForm::Guard(Handler&& handler)
{
    try {
        handler();
    } catch (const std::exception& error) {
        ReportError(error);
    }
}
