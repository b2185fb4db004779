#pragma once
// The rules of the credit notes screen, without a window: the three views and their toggles, the
// search and validity filters applied in memory, the texts of the count and of an empty list, who
// may write a note off, and the amounts the dialogs accept.

#include "models/avoir.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class SessionUtilisateur;

class AvoirsEtat {
public:
    enum class Vue { nonSoldes, soldes, declasses };

    QList<Avoir> avoirs;  // the loaded view
    bool chargement = true;
    bool vueSoldes = false;
    bool vueDeclasses = false;  // wins over the settled view
    QString recherche;
    QString validite = QStringLiteral("tous");

    Vue vue() const { return vueDeclasses ? Vue::declasses : (vueSoldes ? Vue::soldes : Vue::nonSoldes); }
    // The loaded view narrowed by the search and the validity choice.
    QList<Avoir> avoirsAffiches(const QDateTime& maintenant) const { return _avoirsFiltres(maintenant); }
    // "3 avoir(s) non soldé(s)"
    QString texteCompte(const QDateTime& maintenant) const;
    QString texteVide() const;
    // "Voir les soldés" / "Voir les non soldés"; nothing in the written-off view.
    std::optional<QString> texteBasculeSoldes() const;
    QString texteBasculeDeclasses() const;

    static Montant restant(const Avoir& a) { return a.montant - a.montantRegle; }
    // An administrator, on an expired note neither settled nor written off.
    static bool peutDeclasser(const SessionUtilisateur& session, const Avoir& a, const QDateTime& maintenant);
    static bool payable(const Avoir& a) { return !a.declasseAt && !a.estSolde(); }
    // "," read as "."; nothing unless a number above 0 (a space inside is not a number).
    static std::optional<Montant> lireMontant(const QString& texte);
    // Above 0 and at most the remainder plus one hundredth.
    static std::optional<Montant> lirePaiement(const QString& texte, const Montant& restant);

private:
    QList<Avoir> _avoirsFiltres(const QDateTime& maintenant) const;
};
