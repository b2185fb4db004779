#pragma once
// A print choice that a tap beside it does not close: "Annuler" and the given actions, each a
// (label, value) pair; the value "imprimer" is the filled button. `suite` gets the chosen value,
// nothing when cancelled or when `ecran` is gone. The title's pictogram is a printer unless given.
//
//     choixImpression(this, QStringLiteral("choixImpressionBilan"), QStringLiteral("Impression"), texte, 420,
//                     {{QStringLiteral("Aperçu"), QStringLiteral("apercu")}}, [this](const QString& v) { … });

#include "core/widgets/icones.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

void choixImpression(QWidget* ecran, const QString& nomObjet, const QString& titre, const QString& texte, int largeur,
                     const QList<std::pair<QString, QString>>& boutons, std::function<void(const QString&)> suite,
                     const QString& libelleAnnuler = QStringLiteral("Annuler"),
                     icones::Glyphe icone = icones::imprimante);
