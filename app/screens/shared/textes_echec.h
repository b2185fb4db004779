#pragma once
// The sentences several screens give for the same failure.

#include <QString>

namespace textesechec {

// The shop's or the post's print settings could not be read, so nothing is printed or previewed.
inline const QString kReglagesImpression =
    QStringLiteral("Impression impossible : les réglages d'impression n'ont pas pu être lus.");

}  // namespace textesechec
