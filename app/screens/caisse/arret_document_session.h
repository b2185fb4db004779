#pragma once
// The A4/A5 closing document of the closing just made, from the snapshot the closing dialog hands
// back: the same page as a stored closing's, with the session's "(tous moyens)" totals and without
// the period line. The A4 flag decides the page, whatever page format a preview passes in.

#include "models/parametres.h"
#include "platform/pdf/police.h"
#include "screens/caisse/arret_snapshot.h"

#include <QByteArray>
#include <QDateTime>

QByteArray _construireArretPdf(const _ArretSnapshot& snapshot, const ConfigCave& config, bool a4,
                               const pdf::PolicePtr& regulier, const pdf::PolicePtr& gras, const QDateTime& imprimeLe);
