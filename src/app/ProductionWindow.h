// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "production/Production.h"

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QGridLayout;

/**
 * The production window: a job file, a large pass/fail light per lane with the chip's serial
 * number and the lane's counts, the batch's totals, yield and chips per hour, and Start and
 * Stop. The batch itself is a TProduction; this window only shows it.
 */
class TProductionWindow : public QWidget {
    Q_OBJECT

public:
    /**
     * appDir: the program's folder; avrdudeSetting: the "avrdude" key of its settings (the
     * avrdude jobs run unless they name another); jobPath: a job to open at once, or empty.
     */
    explicit TProductionWindow(const QString& appDir, const QString& jobPath = QString(),
        const QString& avrdudeSetting = QString(), QWidget* parent = nullptr);
    ~TProductionWindow() override;

    /** Opens a job: true when it can run; otherwise the window says why. */
    bool openJob(const QString& path);
    void startBatch();
    /** The first press lets the chips in the adapters finish; the second ends them at once. */
    void stopBatch();

    TProduction* production() const { return m_production.get(); }
    /** What the window says is wrong with the job or the batch; empty when nothing. */
    QString errorText() const;

    QPushButton* btnOpen = nullptr;
    QPushButton* btnStart = nullptr;
    QPushButton* btnStop = nullptr;
    QSpinBox* spnCount = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct TLaneView;
    void chooseJob();
    void setError(const QString& text);
    void buildLanes(int count);
    void showLane(int lane);
    void showTotals();
    void chipFinished(const TChipResult& result);
    void batchFinished();
    void updateButtons();

    QString m_appDir;
    QString m_avrdudeSetting;
    QString m_jobPath;
    std::optional<TProductionJob> m_job;
    std::unique_ptr<TProduction> m_production;
    QLineEdit* m_jobEdit = nullptr;
    QLabel* m_summary = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_totals = nullptr;
    QGridLayout* m_laneGrid = nullptr;
    QPlainTextEdit* m_log = nullptr;
    std::vector<std::unique_ptr<TLaneView>> m_lanes;
    bool m_stopRequested = false;
};
