#pragma once

#include <QStringList>

namespace korvani {

// Archive entry names in item order: a name already taken by an earlier entry gets
// "_2", "_3", … before its final ".wav" (the counter starts at 2 for every item).
QStringList uniqueEntryNames(const QStringList& names);

}  // namespace korvani
