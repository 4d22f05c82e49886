// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Asking the installed avrdude which parts it knows, for the device list.

#include "base/AvrdudePartTable.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TToolQuestion;

/** Reads a configuration file avrdude named: its bytes, nullopt when it cannot be read. */
using TConfigFileReader = std::function<std::optional<QByteArray>(const QString& path)>;

/** Reads a regular file of at most MaxConfigFileBytes (ReadRegularFile). */
std::optional<QByteArray> ReadAvrdudeConfigFile(const QString& path);

/** The most of a configuration file read; avrdude 8.2's is about 1.3 MiB. */
constexpr qint64 MaxConfigFileBytes = 16 * 1024 * 1024;

/**
 * The two questions of a probe: the part list with the configuration files it came from ("-v -p
 * ?", every avrdude), and where those files cannot be read or hold no part, the developer listing of every part
 * (avrdude 7.1 and later). The list comes first because it is short: the listing is about 1 MiB,
 * which a Windows console program under Wine takes most of a minute to write.
 */
QStringList PartListArguments();
QStringList DeveloperListingArguments();

/**
 * The parts an avrdude's verbose "-p ?" answer lists, as the configuration files it names define
 * them (read with readFile; a later file's part replaces an earlier one's of the same id, as
 * avrdude reads them). nullopt when the answer holds no part list, or no file it names can be
 * read or holds a part.
 */
std::optional<std::vector<TAvrdudePart>> AvrdudePartsOf(const QByteArray& partList, const TConfigFileReader& readFile);

/**
 * Asks an avrdude in the background which parts it knows: the part list and its configuration
 * files, else the developer listing. Never waits on the tool.
 */
class TAvrdudePartProbe : public QObject {
    Q_OBJECT

public:
    /**
     * A run that has not ended by then is killed and its answer is not used. Generous: nothing
     * waits for it but the chips it adds, and the listing is slow under Wine.
     */
    static constexpr int TimeLimitMs = 30000;
    /** Most output kept; avrdude 8.2's listing is about 1.4 MiB. */
    static constexpr qsizetype MaxOutputBytes = 16 * 1024 * 1024;

    explicit TAvrdudePartProbe(QObject* parent = nullptr);
    ~TAvrdudePartProbe() override;

    /** Asks the avrdude at toolPath, dropping a probe under way; returns at once. probed() follows. */
    void start(const QString& toolPath);
    bool isProbing() const;
    /** Where configuration files are read from (ReadAvrdudeConfigFile unless a test sets another). */
    void setConfigFileReader(TConfigFileReader reader) { m_readFile = std::move(reader); }

    /** The parts the last probe found; nullopt before, and when avrdude said nothing of its parts. */
    const std::optional<std::vector<TAvrdudePart>>& parts() const { return m_parts; }

signals:
    /** The probe ended, whatever it found. */
    void probed();

private:
    void answered(bool ended, const QByteArray& output);

    TToolQuestion* m_question;
    TConfigFileReader m_readFile;
    QString m_toolPath;
    bool m_askingListing = false;
    std::optional<std::vector<TAvrdudePart>> m_parts;
};

/**
 * The same question asked and waited for (the production front end, which has no window to keep
 * alive): at most TimeLimitMs per run.
 */
std::optional<std::vector<TAvrdudePart>> AskAvrdudeParts(const QString& toolPath);
