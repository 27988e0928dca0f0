// The feature translation file: one "key>text" a line.
#pragma once

#include <QHash>
#include <QString>

namespace paramwnd {

QHash<QString, QString> parseFeatureTranslation(const QByteArray& content);
QHash<QString, QString> readFeatureTranslation(const QString& path);

} // namespace paramwnd
