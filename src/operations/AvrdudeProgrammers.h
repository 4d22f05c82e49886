// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class TToolQuestion;

/**
 * The programmer ids an avrdude lists for "-c ?" ("  usbasp   = USBasp, http://..."), in the
 * order listed; nullopt when the text holds no programmer list (not an avrdude, or one that
 * failed before listing).
 */
std::optional<QStringList> ProgrammerIdsFromList(const QByteArray& output);

/**
 * Asks an avrdude once, in the background, which programmers it knows ("avrdude -c ?"). The window
 * asks at its very first start, to begin with an adapter that avrdude can drive: Debian's avrdude,
 * built without parallel-port support, lists no "pony-stk200". Never waits on the tool.
 */
class TAvrdudeProgrammerProbe : public QObject {
    Q_OBJECT

public:
    /** A tool that has not answered by then is killed and its list is unknown. */
    static constexpr int TimeLimitMs = 3000;
    /** Most output kept; the list of avrdude 8 is about 8 KiB. */
    static constexpr qsizetype MaxOutputBytes = 256 * 1024;

    explicit TAvrdudeProgrammerProbe(QObject* parent = nullptr);
    ~TAvrdudeProgrammerProbe() override;

    /** Starts avrdude at toolPath with "-c ?"; returns at once. probed() follows in every case. */
    void start(const QString& toolPath);

    /** true while the tool runs. */
    bool isProbing() const;

    /** The ids the tool listed, once probed(); nullopt before, and when it listed none or failed. */
    const std::optional<QStringList>& programmers() const { return m_programmers; }

signals:
    /** The tool answered, failed to start, or did not end in time. */
    void probed();

private:
    TToolQuestion* m_question;
    std::optional<QStringList> m_programmers;
};
