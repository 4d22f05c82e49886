// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuses/LockKey.h"

#include "fuses/DeviceFacts.h"

namespace {

const QString KeyName = QStringLiteral("KEY");
const QString OpenName = QStringLiteral("NOLOCK");
const QString LockedName = QStringLiteral("RWLOCK");

} // namespace

bool TLockKey::IsKey(const TNamedFuseByte& byte)
{
    return byte.name == QLatin1String("LOCK") && byte.size == 4 && byte.findField(KeyName);
}

bool TLockKey::IsKeyField(const TFuseField& field) { return field.name == KeyName && field.findValue(OpenName); }

std::uint32_t TLockKey::Open(const TNamedFuseByte& byte)
{
    const TFuseField* key = byte.findField(KeyName);
    const TFuseFieldValue* open = key ? key->findValue(OpenName) : nullptr;
    return open ? key->withValue(0, open->value) : byte.factory;
}

bool TLockKey::Locks(const TNamedFuseByte& byte, std::uint32_t key) { return key != Open(byte); }

QString TLockKey::Words(const TFuseField& field, std::uint32_t key)
{
    const TFuseFieldValue* named = field.findValue(key);
    if (named && named->name == OpenName)
        return tr("未锁定");
    if (named && named->name == LockedName)
        return tr("已锁定（读写都不允许）");
    return tr("不是已知的密钥（%1）：芯片已锁定").arg(Hex(key));
}

QString TLockKey::Hex(std::uint32_t key)
{
    return QStringLiteral("0x") + QStringLiteral("%1").arg(key, 8, 16, QLatin1Char('0')).toUpper();
}
