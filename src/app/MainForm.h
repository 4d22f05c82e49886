// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window: the controls bound to the session and its setup model.

#include "app/Dialogs.h"
#include "app/MainFormUi.h"
#include "app/NamedFusePanel.h"
#include "app/SetupSettings.h"
#include "base/AppPaths.h"
#include "operations/Session.h"
#include "operations/SetupModel.h"

#include <QMessageBox>
#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QCheckBox;
class QTimer;
class TAvrdudeProgrammerProbe;
class TAvrdudeVersionProbe;
class TChildProcess;
class TPortDriverCheck;
class TProductionWindow;
struct TPortList;
struct TRunAgain;

/**
 * The program's one window: a view of the session (TSession) and its setup model. Its event
 * handlers keep their usual names; each tells the session or the model what the user did, and
 * the window shows what they hold. The run policy (which question to ask, what a run has taught,
 * the port list, the first start's adapter) is the session's.
 *
 * Every handler runs guarded: an error raised inside it ends the handler and is shown in the
 * application's error box, and the program carries on.
 */
class TMainForm : public QWidget, private TSessionQuestions {
    Q_OBJECT

public:
    /**
     * Builds the window and runs FormCreate. appDir is the folder the companions (bin/, part/,
     * config.ini) are looked for in, ending in a separator; empty means the executable's folder.
     * dialogs is the seam all modal windows go through; null means the real ones.
     */
    explicit TMainForm(
        const QString& appDir = QString(), std::unique_ptr<TDialogs> dialogs = nullptr, QWidget* parent = nullptr);
    /** Builds the window with the given places for its files (those of an installed copy, say). */
    TMainForm(const TAppPaths& paths, std::unique_ptr<TDialogs> dialogs, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The event handlers.
    void FormCreate();
    void FormClose();
    void btnExitClick();
    void CheckBox1Click();
    void cbMCUChange();
    void cbProgrammerChange();
    void cbPortDropDown();
    void cbPortChange();
    void cbBaudChange();
    void btnProgramClick();
    void btnReadClick();
    void btnVerifyClick();
    void btnEraseClick();
    void btnStopClick();
    void sbnReadClick();
    void sbnWriteClick();
    void sbnDefaultClick();
    void sbnSaveClick();
    void sbnLoadClick();
    /** Reads the chip's signature and selects the chip of the device list it belongs to. */
    void sbnDetectClick();
    /** Opens the production window (chip after chip from a job file), or raises it. */
    void actProductionClick();
    /** Reads every memory of the chip in one run and saves them as one chip image file. */
    void actSaveChipClick();
    /** Writes every memory a chip image file holds, the file checked against the chip chosen first. */
    void actProgramImageClick();
    void JvCreateProcess1Read(const QString& s, bool startsOnNewLine);
    void JvCreateProcess1Terminate(int exitCode);

    // The fuse bytes as the bit boxes' prefixes name them ("ckbLow"), and the command line.
    int GetFuseByte(const QString& prefix) const;
    void SetFuseByte(const QString& prefix, int value);
    /** The bit box prefix + digit names, e.g. FuseBox("ckbLow", 0) is ckbLow0. */
    QCheckBox* FuseBox(const QString& prefix, int bit) const;
    void BuildCommandLine(TOperationKind kind);
    /** The last avrdude command line built, as shown in the console. */
    QString CmdLine() const { return FCmdLine; }

    /** The session: the setup, the chip operation and what the runs have taught. */
    TSession& Session() const { return *FSession; }
    /** What the user has set up: chip, adapter, port, clock, options, files and fuse bytes. */
    TSetupModel& Model() const { return FSession->model(); }
    /** Where config.ini and the files avrdude writes live for this program folder and user. */
    const TAppPaths& Paths() const { return FSession->paths(); }
    /** The panel of a UPDI or TPI chip's named fuse bytes. */
    TNamedFusePanel* NamedFuses() const { return FNamedFuses; }
    /** The production window once opened, else null. */
    TProductionWindow* ProductionWindow() const { return FProductionWindow; }
    /** The child process of the operation buttons' avrdude runs. */
    TChildProcess* ProgrammerProcess() const { return JvCreateProcess1; }
    /** The port driver check at start (its child process JvCreateProcess2), and the timer that starts it late. */
    TPortDriverCheck* DriverCheck() const { return PortDriverCheck; }
    QTimer* DriverCheckTimer() const { return DriverCheckLater; }
    /**
     * Runs the driver check that FormCreate scheduled for right after the window's first frame
     * (or a while later for a window that is not drawn); nothing once it ran or the window closes.
     */
    void StartPendingDriverCheck();
    bool IsDriverCheckPending() const { return FDriverCheckPending; }

    /** Runs a handler: an error it raises ends it and is shown in the error box. */
    template <class Handler>
    void Guard(Handler&& handler);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool ask(TQuestion question, const QString& text) override;

    void CreateControls();
    void ConnectHandlers();
    void ConnectModel();
    void ConnectSession();
    void HookFuseBoxes();
    void LoadSettings();
    void SaveSettings();
    void LoadSettingsPort(int portIndex);
    /** Applies a fuse settings file through the session and names it in the fuse editor's caption. */
    void LoadFuseFile(const QString& fileName);
    /** At start: loads the fuse settings file the editor showed at the last close, when it is still there. */
    void LoadRememberedFuseFile();
    void LoadPartDescription();
    void ShowDevice();
    /**
     * avrdude said which parts it knows: the chip list shows them, and a chip config.ini named
     * that only this avrdude knows is chosen now, unless the user chose another since.
     */
    void ShowAvrdudeParts();
    /** Shows the chip list, the clock and the EEPROM controls as the setup holds them. */
    void ShowSetup();
    void ShowAdapter();
    void FillPortList();
    void ChooseOtherProgrammer();
    /** Reads what is plugged in and marks it in the adapter list (the console says what cannot be used). */
    void ShowPlugged();
    void StartOperation(TOperationKind kind);
    /** Starts a run through start (false: the user said no), then shows it as StartOperation does. */
    void StartRun(const std::function<bool()>& start, std::optional<TOperationKind> kind = std::nullopt);
    void RunAgain(const TRunAgain& again);
    void UpdateButtons();
    void AddOutputLine(const QString& text, bool clear = false);
    void ReplaceLastOutputLine(const QString& text);
    void SetFuseCaption(const QString& fileName);
    /** Sets every box's caption, presence and state, and the groups shown, from the model. */
    void ShowFuseLayout();
    QMessageBox::StandardButton ShowMessageBox(const QString& text, const QString& caption, QMessageBox::Icon icon,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok,
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    /** Shows the application's error box for a message, with the program's hint lines below it. */
    void ShowErrorBox(const QString& message, const QStringList& hints = {});
    void ReportError(const std::exception& error);

    // The controls; they show what the session and its model hold.
    TMainFormUi ui;
    std::unique_ptr<TDialogs> FDialogs;
    TSession* FSession = nullptr;
    /** The avrdude run's child process, and the port driver check at start with its own. */
    TChildProcess* JvCreateProcess1 = nullptr;
    TPortDriverCheck* PortDriverCheck = nullptr;
    TChildProcess* JvCreateProcess2 = nullptr;
    /** Runs the scheduled driver check when a window that is never drawn waited long enough. */
    QTimer* DriverCheckLater = nullptr;
    bool FDriverCheckPending = false;
    // The fuse bytes of a UPDI or TPI chip, shown in the four bit groups' place.
    TNamedFusePanel* FNamedFuses = nullptr;
    TProductionWindow* FProductionWindow = nullptr;
    QString FCmdLine;
    // The fuse settings file the editor's caption names, and the one to load at start.
    QString FFuseFile;
    QString FRememberedFuseFile;
    // config.ini's FLASH file is being put in its edit: its ELF is taken later, with the chip's bytes there.
    bool FLoadingSettings = false;
    // What config.ini named that the program does not know, kept for the file at close.
    TUnknownSettings FUnknownSettings;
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
