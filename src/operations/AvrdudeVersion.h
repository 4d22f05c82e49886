#pragma once

#include <QString>
#include <QVersionNumber>

#include <optional>

/**
 * The version avrdude at toolPath reports in its usage text ("avrdude version
 * 7.1, URL: ..."), or nullopt when it cannot be told: the file is missing or
 * does not start, prints no version, or does not end within a few seconds
 * (then it is killed). The answer is kept per path and asked again only when
 * the file's size or time stamps change, so a different avrdude dropped into
 * bin/ is noticed while a fuse write normally costs no extra run.
 */
std::optional<QVersionNumber> AvrdudeVersion(const QString& toolPath);

/**
 * The version an avrdude usage text names after "avrdude version", or nullopt
 * when it names none.
 */
std::optional<QVersionNumber> AvrdudeVersionFromUsage(const QByteArray& usage);

/**
 * Whether a fuse write must pass "-u": avrdude before 7.0 does not change fuses
 * without it, 7.x only complains about it, and 8.0 and later refuse to run with
 * it. An unknown version is treated as an old one.
 */
bool NeedsSafemodeOff(const std::optional<QVersionNumber>& version);
