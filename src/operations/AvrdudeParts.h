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

/** The two questions of a probe: the developer listing first, the list and the files where that fails. */
QStringList DeveloperListingArguments();
QStringList PartListArguments();

/**
 * The parts an avrdude knows, from what it answered: its developer listing (avrdude 7.1 and later)
 * where that holds parts; else the configuration files its verbose "-p ?" answer names, read with
 * readFile, of which the parts its list names are taken. nullopt when neither says anything.
 */
std::optional<std::vector<TAvrdudePart>> AvrdudePartsOf(
    const QByteArray& listing, const QByteArray& partList, const TConfigFileReader& readFile);

/**
 * Asks an avrdude in the background which parts it knows (AvrdudePartsOf): one run for avrdude
 * 7.1 and later, two for older ones. Never waits on the tool.
 */
class TAvrdudePartProbe : public QObject {
    Q_OBJECT

public:
    /** A run that has not ended by then is killed and its answer is not used. */
    static constexpr int TimeLimitMs = 5000;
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
    bool m_askingList = false;
    QByteArray m_listing;
    std::optional<std::vector<TAvrdudePart>> m_parts;
};

/**
 * The same question asked and waited for (the production front end, which has no window to keep
 * alive): at most TimeLimitMs per run.
 */
std::optional<std::vector<TAvrdudePart>> AskAvrdudeParts(const QString& toolPath);
