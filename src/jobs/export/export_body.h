// SPDX-FileCopyrightText: 2026 The Korvani developers
// SPDX-License-Identifier: AGPL-3.0-or-later

#pragma once

#include "jobs/export/export_request.h"

#include <QDateTime>

namespace korvani {

// Headroom the job applies: -6 or -8 as asked, anything else 0.
double exportHeadroom(double requested);

// The export job's work: each item encoded as a 24-bit WAV with the metadata of the
// request's profile, then either the one WAV or all of them as a stored archive with unique
// entry names, its entries dated `archiveTime`. The first failure of any item fails the
// whole request; no partial archive is returned. Each WAV is dropped as soon as it is in
// the archive, so the job holds little more than the archive itself.
ExportReply runExport(const ExportRequest& request, const QDateTime& archiveTime);

}  // namespace korvani
