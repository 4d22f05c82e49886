// SPDX-License-Identifier: GPL-3.0-or-later
#include "production/SerialNumber.h"

#include "base/Error.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QtTest>

#include <limits>
#include <memory>

// Checks how a serial number becomes bytes for the chip, and how a pool hands numbers out from a
// state file that outlives the program. The encoding tests are tables of value, size and format,
// held against SerialFits(), EncodeSerial() and LargestSerial(). The pool tests share one pattern:
// a temporary folder, a pool that must load() before it hands out numbers, then take(), passed()
// or failed(), with the file read back to see what was recorded. A number is pending from take()
// until it is reported, and one still pending when the file is next loaded counts as skipped and
// is not reused. The metatype declaration lets TSerialFormat be a column of the encoding table.
Q_DECLARE_METATYPE(TSerialFormat)

namespace {

// One more than this wraps round to 0 in a quint64, so tests that add to a number have to treat it
// apart.
constexpr quint64 Max = std::numeric_limits<quint64>::max();

// The state file without its first line (the comment saying what the file is).
QByteArray StateLines(const QString& path)
{
    // Without a line break indexOf() gives -1, so mid(0) returns the whole text and a missing
    // comment line shows up as a failed comparison.
    QByteArray text = ReadAll(path);
    return text.mid(text.indexOf('\n') + 1);
}

} // namespace

// Serial numbers: their bytes in the chip, and the pool that hands them out once only.
class TestSerialNumbers : public QObject {
    Q_OBJECT

private slots:
    void encode_data()
    {
        QTest::addColumn<quint64>("value");
        QTest::addColumn<int>("size");
        QTest::addColumn<TSerialFormat>("format");
        QTest::addColumn<QByteArray>("bytes"); // hex; "-" when it does not fit

        // Short names keep the rows readable. The same value 0x1234 in two bytes is 34 12 in
        // little endian and 12 34 in big endian.
        const auto le = TSerialFormat::LittleEndian;
        const auto be = TSerialFormat::BigEndian;
        const auto ascii = TSerialFormat::AsciiDecimal;
        QTest::newRow("le 2") << quint64(0x1234) << 2 << le << QByteArray("3412");
        QTest::newRow("be 2") << quint64(0x1234) << 2 << be << QByteArray("1234");
        QTest::newRow("le 4, high bytes zero") << quint64(0x01) << 4 << le << QByteArray("01000000");
        QTest::newRow("be 1, largest") << quint64(255) << 1 << be << QByteArray("ff");
        // One byte holds up to 255, so 256 must be refused and not cut down to 00, which would
        // give two chips the same bytes.
        QTest::newRow("le 1, one too many") << quint64(256) << 1 << le << QByteArray("-");
        QTest::newRow("be 2, one too many") << quint64(0x10000) << 2 << be << QByteArray("-");
        QTest::newRow("le 8") << quint64(0x0102030405060708) << 8 << le << QByteArray("0807060504030201");
        QTest::newRow("be 8, largest") << Max << 8 << be << QByteArray("ffffffffffffffff");
        // The ASCII form is padded with zero digits in front to fill its size: 42 in 6 bytes is
        // the text 000042, in hex 303030303432.
        QTest::newRow("ascii 6") << quint64(42) << 6 << ascii << QByteArray("000042").toHex();
        QTest::newRow("ascii 1") << quint64(9) << 1 << ascii << QByteArray("9").toHex();
        // In ASCII the size counts decimal digits, so one byte ends at 9 although a binary byte
        // would go on to 255.
        QTest::newRow("ascii 1, one too many") << quint64(10) << 1 << ascii << QByteArray("-");
        QTest::newRow("ascii 8, largest") << quint64(99999999) << 8 << ascii << QByteArray("99999999").toHex();
        QTest::newRow("ascii 8, one too many") << quint64(100000000) << 8 << ascii << QByteArray("-");
        // The value 0 would fit anywhere, so this row and the next fail on the size alone: sizes
        // run from 1 to 8.
        QTest::newRow("size 0") << quint64(0) << 0 << le << QByteArray("-");
        QTest::newRow("size 9") << quint64(0) << 9 << ascii << QByteArray("-");
    }

    void encode()
    {
        QFETCH(quint64, value);
        QFETCH(int, size);
        QFETCH(TSerialFormat, format);
        QFETCH(QByteArray, bytes);
        // SerialFits() and EncodeSerial() have to agree: what does not fit is an exception, not a
        // shortened number.
        const TSerialLayout layout { size, format };
        QCOMPARE(SerialFits(value, layout), bytes != "-");
        if (bytes == "-")
            QVERIFY_THROWS_EXCEPTION(QeltaError, EncodeSerial(value, layout));
        else
            QCOMPARE(EncodeSerial(value, layout).toHex(), bytes);
    }

    void largest()
    {
        for (TSerialFormat format : { TSerialFormat::LittleEndian, TSerialFormat::BigEndian, TSerialFormat::AsciiDecimal }) {
            // Sizes just outside 1 to 8 have no largest number, so the optional comes back empty.
            QVERIFY(!LargestSerial({ 0, format }) && !LargestSerial({ 9, format }));
            for (int size = 1; size <= 8; ++size) {
                const quint64 largest = *LargestSerial({ size, format });
                QVERIFY(SerialFits(largest, { size, format }));
                // Max is tested first because Max + 1 wraps to 0, which does fit. That is the case
                // for 8 binary bytes; in the others the next number up must be refused.
                QVERIFY(largest == Max || !SerialFits(largest + 1, { size, format }));
            }
        }
        // Fixed values guard against SerialFits() and LargestSerial() being wrong in the same way:
        // three bytes end at 2^24 - 1, three digits at 999.
        QCOMPARE(*LargestSerial({ 3, TSerialFormat::BigEndian }), quint64(0xFFFFFF));
        QCOMPARE(*LargestSerial({ 3, TSerialFormat::AsciiDecimal }), quint64(999));
    }

    // A pool runs a script of steps on one state file:
    //   t<n> take() gives n, t- it gives nothing     p<n> passed(n)    f<n> failed(n)
    //   x<n> passed(n) is refused (n is not pending)
    //   r    the program ends without a word (a kill); a new pool loads the file
    //   s<n,m> the numbers the last load skipped
    void pool_data()
    {
        QTest::addColumn<QByteArray>("state"); // the state file before; empty: none
        QTest::addColumn<quint64>("start");
        QTest::addColumn<quint64>("step");
        QTest::addColumn<QString>("last"); // empty: no last
        QTest::addColumn<QString>("script");
        QTest::addColumn<QByteArray>("after"); // the state file's lines after the comment; empty: not checked

        // 1001 fails and goes out again before the new number 1002. Once passed it is no longer
        // pending, so a second report is refused. 1002 and 1003 are left without a result and stay
        // in pending.
        QTest::newRow("pass and fail") << QByteArray() << quint64(1000) << quint64(1) << ""
                                       << "t1000 t1001 p1000 f1001 t1001 t1002 p1001 x1001 t1003"
                                       << QByteArray("next=1004\nfree=\npending=1002,1003\nskipped=\n");
        // 3 fails before 1, yet 1 goes out first. New numbers start again at 4 once both have been
        // used.
        QTest::newRow("failed numbers come back smallest first")
            << QByteArray() << quint64(1) << quint64(1) << "" << "t1 t2 t3 f3 f1 t1 t3 t4"
            << QByteArray("next=5\nfree=\npending=1,2,3,4\nskipped=\n");
        // Handing out the failed 5 again does not move the sequence: the next new number is 15 +
        // 10 = 25.
        QTest::newRow("step 10") << QByteArray() << quint64(5) << quint64(10) << "" << "t5 t15 f5 t5 t25"
                                 << QByteArray();
        // The last number itself may be used. After 2 the file says next=3, which is beyond it, so
        // nothing new goes out, but the failed 2 still does.
        QTest::newRow("last reached; a failed number still goes out")
            << QByteArray() << quint64(1) << quint64(1) << "2" << "t1 t2 t- f2 t2 t-"
            << QByteArray("next=3\nfree=\npending=1,2\nskipped=\n");
        QTest::newRow("start beyond last") << QByteArray() << quint64(5) << quint64(1) << "4" << "t-" << QByteArray();
        // No number follows 2^64 - 1, so the file says next=none. At the restart the unreported
        // ...614 becomes skipped, while the failed ...615 is still free and goes out once more.
        QTest::newRow("the top of 64 bits")
            << QByteArray() << Max - 1 << quint64(1) << ""
            << "t18446744073709551614 t18446744073709551615 t- f18446744073709551615 r t18446744073709551615 t-"
            << QByteArray("next=none\nfree=\npending=18446744073709551615\nskipped=18446744073709551614\n");
        // The start is 2^64 - 2, and adding 2 would wrap to 0. The pool must report that it has
        // run out and not begin again at the bottom.
        QTest::newRow("a step past 2^64") << QByteArray() << Max - 1 << quint64(2) << ""
                                          << "t18446744073709551614 t-" << QByteArray();
        // 1001 was handed out but not reported when the program died, so a chip may already carry
        // it. The new pool lists it as skipped, goes on with 1002 and refuses a late result for
        // 1001.
        QTest::newRow("killed mid-batch: the chip being programmed keeps its number")
            << QByteArray() << quint64(1000) << quint64(1) << "" << "t1000 t1001 p1000 r s1001 t1002 x1001 t1003"
            << QByteArray("next=1004\nfree=\npending=1002,1003\nskipped=1001\n");
        // The step s without numbers expects an empty list: 2 was passed and 1 had failed, so
        // nothing was pending at the restart.
        QTest::newRow("a failed number outlives a restart")
            << QByteArray() << quint64(1) << quint64(1) << "" << "t1 t2 f1 p2 r s t1 t3" << QByteArray();
        // skipped() tells what the last load skipped, here 1, then 2, then nothing, while the
        // skipped line in the file gathers all of them.
        QTest::newRow("killed twice: skipped numbers add up")
            << QByteArray() << quint64(1) << quint64(1) << "" << "t1 r s1 t2 r s2 r s t3"
            << QByteArray("next=4\nfree=\npending=3\nskipped=1,2\n");
        // The lists need not be sorted in the file: pending=9,8 is reported as 8,9. The free 5
        // goes out first, then next=10; the start value 1 plays no part once there is a file.
        QTest::newRow("pending in the file at the first load")
            << QByteArray("next=10\nfree=5\npending=9,8\n") << quint64(1) << quint64(1) << "" << "s8,9 t5 t10"
            << QByteArray("next=11\nfree=\npending=5,10\nskipped=8,9\n");
        // The start value counts for a new file; here it is 10, and the sequence still goes on at
        // 50.
        QTest::newRow("the file's next goes on above start")
            << QByteArray("next=50\n") << quint64(10) << quint64(1) << "" << "t50" << QByteArray();
        // There is no pending line, which is allowed. The first take() rewrites the file in the
        // pool's own form, so the blanks and CR LF are gone from the lines compared here.
        QTest::newRow("written by a person: CR LF, blanks, comments")
            << QByteArray("# mine\r\n\r\n next = 20 \r\nfree= 7, 3\r\nskipped=1\r\n") << quint64(1) << quint64(1) << ""
            << "t3 t7 t20" << QByteArray("next=21\nfree=\npending=3,7,20\nskipped=1\n");
    }

    void pool()
    {
        QFETCH(QByteArray, state);
        QFETCH(quint64, start);
        QFETCH(quint64, step);
        QFETCH(QString, last);
        QFETCH(QString, script);
        QFETCH(QByteArray, after);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("serials.txt"));
        if (!state.isEmpty())
            WriteAll(path, state);
        // An empty text means no upper limit, which is not the same as a limit of 0.
        const std::optional<quint64> lastNumber = last.isEmpty() ? std::nullopt : std::optional(last.toULongLong());
        // Held by pointer so that the step r can destroy the pool and build another on the same
        // file.
        auto pool = std::make_unique<TSerialPool>(path, start, step, lastNumber);
        pool->load();
        // The first character of an action is the step and the rest its argument, so t1000 expects
        // take() to give 1000.
        for (const QString& action : script.split(QLatin1Char(' '))) {
            const QString argument = action.mid(1);
            switch (action.at(0).toLatin1()) {
            case 't': {
                const std::optional<quint64> taken = pool->take();
                // Both outcomes are compared as text, with - standing for an empty optional, so a
                // wrong number and a missing one fail in the same readable way.
                QCOMPARE(taken ? QString::number(*taken) : QStringLiteral("-"), argument);
                break;
            }
            case 'p':
                pool->passed(argument.toULongLong());
                break;
            case 'f':
                pool->failed(argument.toULongLong());
                break;
            case 'x': {
                // A refused report must leave the file byte for byte as it was, not just throw.
                const QByteArray before = ReadAll(path);
                QVERIFY_THROWS_EXCEPTION(QeltaError, pool->passed(argument.toULongLong()));
                QCOMPARE(ReadAll(path), before);
                break;
            }
            case 'r':
                pool.reset(); // the lock goes, as a killed program's lock is taken over
                // The new pool gets the same settings, and all else it knows has to come from the
                // file.
                pool = std::make_unique<TSerialPool>(path, start, step, lastNumber);
                pool->load();
                break;
            case 's': {
                QStringList skipped;
                for (quint64 number : pool->skipped())
                    skipped << QString::number(number);
                QCOMPARE(skipped.join(QLatin1Char(',')), argument);
                break;
            }
            default:
                // An unknown letter fails the row, so a typing error in a script can't pass as a
                // step that was checked.
                QFAIL(qPrintable(action));
            }
        }
        if (!after.isEmpty())
            QCOMPARE(StateLines(path), after);
    }

    // The file a person opens: what it is, then the four lists.
    void stateFileText()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("serials.txt"));
        // Step and last are left at their defaults; the next=1001 below shows that the step is
        // then 1.
        TSerialPool pool(path, 1000);
        pool.load();
        QVERIFY(!QFile::exists(path)); // nothing handed out, nothing written
        pool.take();
        const QByteArray text = ReadAll(path);
        QVERIFY(text.startsWith("# "));
        // The number is in the file as pending by the time take() returns. A kill right after that
        // can't bring it out a second time.
        QCOMPARE(StateLines(path), QByteArray("next=1001\nfree=\npending=1000\nskipped=\n"));
    }

    // A state file that can't be read is never taken for a fresh start: that would reuse numbers.
    void badStateFile_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::addColumn<QString>("error"); // %1: the file

        // An existing file without content is an error, unlike a missing file, which starts a new
        // sequence.
        QTest::newRow("empty") << QByteArray("") << "序列号状态文件“%1”缺少“next=”一行";
        QTest::newRow("comments only") << QByteArray("# serials\n\n") << "序列号状态文件“%1”缺少“next=”一行";
        QTest::newRow("no equals sign") << QByteArray("next=5\nfree 1\n") << "序列号状态文件“%1”第 2 行：不是“名称=值”的形式";
        QTest::newRow("unknown name") << QByteArray("next=5\nused=1\n") << "序列号状态文件“%1”第 2 行：未知的名称“used”";
        QTest::newRow("next twice") << QByteArray("next=5\r\nnext=6\r\n") << "序列号状态文件“%1”第 2 行：“next”出现了两次";
        QTest::newRow("not a number") << QByteArray("next=5x\n") << "序列号状态文件“%1”第 1 行：“5x”不是有效的序列号";
        QTest::newRow("a sign") << QByteArray("next=9\nfree=+1\n") << "序列号状态文件“%1”第 2 行：“+1”不是有效的序列号";
        // A list may be empty as a whole, as in free=, but an item between two commas may not.
        QTest::newRow("an empty item") << QByteArray("next=9\nfree=1,,2\n") << "序列号状态文件“%1”第 2 行：“”不是有效的序列号";
        // This is 2^64, one more than the largest serial number; it must not wrap to 0.
        QTest::newRow("beyond 64 bits") << QByteArray("next=18446744073709551616\n")
                                        << "序列号状态文件“%1”第 1 行：“18446744073709551616”不是有效的序列号";
        // 3 can't be both free and skipped. The message names the line where it came up again and
        // the line where it stood first.
        QTest::newRow("a number in two lists") << QByteArray("next=9\nfree=3\nskipped=1,3\n")
                                               << "序列号状态文件“%1”第 3 行：号码 3 在第 2 行已经出现过";
        // pending stands before next here, so this check needs the whole file read first. The
        // message still names the line of the list.
        QTest::newRow("a listed number not below next") << QByteArray("pending=9\nnext=9\n")
                                                        << "序列号状态文件“%1”第 1 行：号码 9 不小于 next（9），不可能已经发出";
    }

    void badStateFile()
    {
        QFETCH(QByteArray, state);
        QFETCH(QString, error);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("serials.txt"));
        WriteAll(path, state);
        TSerialPool pool(path, 1);
        // The second round calls take() on the pool whose load() has just failed. It must raise
        // the same error and not hand out 1 as if the file were new.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                if (attempt == 0)
                    pool.load();
                else
                    pool.take();
                QFAIL("no error");
            } catch (const QeltaError& raised) {
                QCOMPARE(raised.message(), error.arg(QDir::toNativeSeparators(path)));
            }
        }
        // Neither attempt may write: the broken file is all that is left to repair the sequence
        // from.
        QCOMPARE(ReadAll(path), state);
    }

    void stateFileNotAFile()
    {
        QTemporaryDir folder;
        // The path of the state file is the folder itself: it exists but can't be read as a file,
        // so it must not count as missing.
        TSerialPool pool(folder.path(), 1);
        try {
            pool.load();
            QFAIL("no error");
        } catch (const QeltaError& raised) {
            QVERIFY2(raised.message().contains(QDir::toNativeSeparators(folder.path())), qPrintable(raised.message()));
        }
    }

    // When the state can't be written, take() hands out nothing: the same number comes next time.
    void unwritableState_data()
    {
        QTest::addColumn<bool>("diskFull"); // else the folder is gone
        QTest::newRow("disk full") << true;
        QTest::newRow("folder gone") << false;
    }

    void unwritableState()
    {
        QFETCH(bool, diskFull);
        if (diskFull && !TFileSizeLimit::available())
            QSKIP("no file size limit here");
#ifdef Q_OS_WIN
        // Windows does not let a folder go while the pool holds its lock file open.
        if (!diskFull)
            QSKIP("a folder in use cannot be removed on Windows");
#endif
        QTemporaryDir top;
        // The state file lives one folder down, so that folder can be removed and made again while
        // the temporary folder around it stays.
        const QString folder = top.filePath(QStringLiteral("line 1"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1String("/serials.txt");
        TSerialPool pool(path, 100);
        pool.load();
        // One number goes through completely first, so there is a file to compare with and nothing
        // is pending when the write fails.
        QCOMPARE(*pool.take(), quint64(100));
        pool.passed(100);
        const QByteArray before = ReadAll(path);

        QString message;
        try {
            if (diskFull) {
                // The four lines of the state alone take 36 bytes, so a limit of 16 stops the
                // write. It ends with this block, before the take() that has to work again.
                const TFileSizeLimit full(16);
                pool.take();
            } else {
                QVERIFY(QDir(folder).removeRecursively());
                pool.take();
            }
        } catch (const QeltaError& raised) {
            message = raised.message();
        }
        // The message stays empty if nothing was thrown, so this one check covers both a missing
        // error and an error without the path.
        QVERIFY2(message.contains(QDir::toNativeSeparators(path)), qPrintable(message));
        if (diskFull)
            QCOMPARE(ReadAll(path), before);
        else
            QVERIFY(QDir().mkpath(folder));
        // The failed take() must have been undone in memory too, or 102 would come now and 101
        // would be lost.
        QCOMPARE(*pool.take(), quint64(101));
        QCOMPARE(StateLines(path), QByteArray("next=102\nfree=\npending=101\nskipped=\n"));
    }

    // Two programs on one state file would hand out the same numbers.
    void oneProgramPerStateFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("serials.txt"));
        auto first = std::make_unique<TSerialPool>(path, 1);
        first->load();
        QCOMPARE(*first->take(), quint64(1));
        // Building a second pool on the held file is allowed; it is load() that is refused.
        TSerialPool second(path, 1);
        try {
            second.load();
            QFAIL("no error");
        } catch (const QeltaError& raised) {
            QVERIFY2(raised.message().contains(QDir::toNativeSeparators(path)), qPrintable(raised.message()));
        }
        first.reset();
        // The same object can try again after a refused load(). It reads the file as the first
        // pool left it.
        second.load();
        // The first pool went away without reporting 1, which is treated like a kill: 1 is skipped
        // and 2 comes next.
        QCOMPARE(second.skipped(), QList<quint64> { 1 });
        QCOMPARE(*second.take(), quint64(2));
    }

    // The lock is the system's lock on the one file behind every name: what a killed program
    // left blocks nothing, and a second name for a held state file is refused.
    void lockFollowsTheFile_data()
    {
        QTest::addColumn<QByteArray>("leftover"); // a lock file left before; null: none
        QTest::addColumn<QString>("alias"); // the name the second program uses; empty: no first program
        QTest::addColumn<bool>("refused");

        // An empty QByteArray("") is not null, so a lock file of no bytes is written; QByteArray()
        // in the link rows means none.
        QTest::newRow("a lock file without a process id") << QByteArray("") << QString() << false;
        QTest::newRow("a lock file of a program that is gone")
            << QByteArray("999999999\nqelta\nbench\n") << QString() << false;
        QTest::newRow("the held file through a symbolic link") << QByteArray() << "link.txt" << true;
        // The link named linked points to the folder it lies in, so this path leads back to the
        // same serials.txt.
        QTest::newRow("the held file through a linked folder") << QByteArray() << "linked/serials.txt" << true;
    }

    void lockFollowsTheFile()
    {
        QFETCH(QByteArray, leftover);
        QFETCH(QString, alias);
        QFETCH(bool, refused);
#ifdef Q_OS_WIN
        // QFile::link makes a shortcut there: a file of its own, not a second name for the file.
        if (!alias.isEmpty())
            QSKIP("no symbolic links through QFile::link on Windows");
#endif
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("serials.txt"));
        WriteAll(path, "next=7\n");
        if (!leftover.isNull())
            WriteAll(path + QLatin1String(".lock"), leftover);
        if (!QFile::link(path, folder.filePath(QStringLiteral("link.txt")))
            || !QFile::link(folder.path(), folder.filePath(QStringLiteral("linked"))))
            QSKIP("no symbolic links here");
        // Declared out here so that the first pool keeps its lock until reset(), through the whole
        // refused attempt.
        std::unique_ptr<TSerialPool> first;
        if (!alias.isEmpty()) {
            first = std::make_unique<TSerialPool>(path, 1);
            first->load();
        }
        TSerialPool second(alias.isEmpty() ? path : folder.filePath(alias), 1);
        if (!refused) {
            second.load();
            // 7 comes from the file; the start value 1 would show that load() had not read it.
            QCOMPARE(*second.take(), quint64(7));
            return;
        }
        try {
            second.load();
            QFAIL("no error");
        } catch (const QeltaError& raised) {
            // The message has to give the name this pool was opened with, since that is the one
            // its user knows.
            QVERIFY2(raised.message().contains(QDir::toNativeSeparators(folder.filePath(alias))), qPrintable(raised.message()));
        }
        first.reset();
        second.load();
        // With the first pool gone the other name works as well. The first pool took no number, so
        // the sequence is still at 7.
        QCOMPARE(*second.take(), quint64(7));
    }

    void stepZeroRefused()
    {
        QTemporaryDir folder;
        // With a step of 0 the sequence would stay on one number and hand it out again and again.
        // The refusal comes from load(), not from the constructor.
        TSerialPool pool(folder.filePath(QStringLiteral("serials.txt")), 1, 0);
        QVERIFY_THROWS_EXCEPTION(QeltaError, pool.load());
    }
};

// Runs the slots without a GUI. The moc file is included below because a class with Q_OBJECT is
// defined in this source file.
QTEST_GUILESS_MAIN(TestSerialNumbers)
#include "tst_serialnumbers.moc"
