// The login's access password: a salted PBKDF2 hash kept in a setting, never the password itself.
#pragma once

#include <QString>

namespace access_password {

// "pbkdf2-sha256$<iterations>$<salt hex>$<key hex>".
QString hashText(const QString& password, const QByteArray& salt, int iterations = 10000);
bool matches(const QString& stored, const QString& password);
// The stored hash: key "Access/PasswordHash" of Login.ini in the program's folder, or the built-in default.
QString configured(const QString& programDir);
QString defaultHash();

} // namespace access_password
