#pragma once
// Column titles of the main window's grids (row 0), by grid name.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

const QList<QPair<QString, QStringList>>& MainGridTitles();
