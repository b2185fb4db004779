/*
 * Turns the raw texts of the cashing fields into amounts. The discount is held within the basket's
 * total, then `reglement` gathers the entries into one input for `reglement::regler`, and the net,
 * the change, the credit used and the rest are read from its answer. Nothing is stored between
 * calls, so each amount follows from the `Saisies` passed in. The chosen sales' merged basket and
 * the list's search are worked out here too.
 */
#include "screens/encaissement/calculs_encaissement.h"

#include "screens/shared/widgets/clavier_billets.h"

#include <algorithm>

namespace encaissement {

namespace {

// `std::clamp` needs its low bound at or under the high one, so a `haut` below `bas` is raised to
// `bas`.
Montant borne(Montant m, Montant bas, Montant haut) { return std::clamp(m, bas, std::max(bas, haut)); }
Montant positif(Montant m) { return std::max(m, Montant()); }

QString champ(Montant m) { return ClavierBillets::formater(positif(m).arrondiUnites()); }

}  // namespace

namespace {
// The amount fields' reading; the discount's keeps a blank inside unreadable.
Montant lireChamp(const QString& texte) { return Montant::lireChiffresDecimaux(texte); }
}  // namespace

// An unreadable text counts as 0, and "6000" on a total of 5000 gives 5000.
Montant remise(const Saisies& s) {
    return borne(Montant::lireDecimalVirgule(s.remiseFcfa).value_or(Montant()), Montant(), s.totalCommandes);
}

Montant totalApresRemise(const Saisies& s) { return borne(s.totalCommandes - remise(s), Montant(), s.totalCommandes); }

reglement::Reglement reglement(const Saisies& s) {
    reglement::Entree e;
    e.total = totalApresRemise(s);
    // A negative balance is credit the client holds: always applied, up to the total.
    if (s.soldeClient && *s.soldeClient < Montant()) e.creditDisponible = s.soldeClient->abs();
    // Credit and debt exclude each other: a balance of -2000 gives 2000 of credit and no debt,
    // while +2000 gives a debt of 2000 only with the box ticked.
    e.detteIncluse = detteIncluse(s);
    e.recu = lireChamp(s.montantPaye);
    e.especes = lireChamp(s.especes);
    e.mobile = lireChamp(s.mobile);
    e.carte = lireChamp(s.carte);
    e.garde = lireChamp(s.avoir);
    e.credit = s.modePaiement == QStringLiteral("credit");
    e.guichet = reglement::Guichet::encaissement;
    return reglement::regler(e);
}

Montant creditCompteDisponible(const Saisies& s) { return reglement(s).creditUtilise; }

Montant detteIncluse(const Saisies& s) {
    return s.inclureArdoise && s.soldeClient && *s.soldeClient > Montant() ? *s.soldeClient : Montant();
}

Montant netARegler(const Saisies& s) { return reglement(s).du; }
Montant resteAPayer(const Saisies& s) { return reglement(s).reste; }
Montant vousLuiDevez(const Saisies& s) { return reglement(s).tropPercu; }
Montant montantRendu(const Saisies& s) { return reglement(s).rendu; }

QString pourcentageDepuisFcfa(const QString& fcfa, Montant total) {
    const Pourcentage p = reglement::pourcentageDeRemise(Montant::lireDecimalVirgule(fcfa).value_or(Montant()), total);
    return p.estPositif() ? p.texte() : QString();
}

// The result is plain ungrouped digits, because `remise` reads this field with the reader that
// refuses a blank inside.
QString fcfaDepuisPourcentage(const QString& pourcentage, Montant total) {
    const Pourcentage p = Pourcentage::lire(pourcentage).value_or(Pourcentage());
    return QString::number(reglement::remiseDepuisPourcentage(p, total).arrondiUnites());
}

// With 10000 received, 3000 by Mobile Money and 2000 by card, cash becomes 5000; with 12000 by
// Mobile Money it becomes 0.
QString especesRecalculees(const Saisies& s) {
    return champ(lireChamp(s.montantPaye) - lireChamp(s.mobile) - lireChamp(s.carte));
}

QString mobileRecalcule(const Saisies& s) {
    return champ(lireChamp(s.montantPaye) - lireChamp(s.especes) - lireChamp(s.carte));
}

// A credit cashing with no name and too much kept is refused for the name first, then for the
// amount kept once the name is there.
std::optional<Refus> verifier(const Saisies& s) {
    const reglement::Reglement r = reglement(s);
    const bool credit = s.modePaiement == QStringLiteral("credit");
    // The amounts first; the name a credit cashing needs comes before the amount kept.
    if (!r.accepte() && r.refus != reglement::Refus::gardeExcessive) return Refus{r.titre, r.texte};
    if (credit && s.clientNom.trimmed().isEmpty())
        return Refus{QStringLiteral("Nom de client requis"),
                     QStringLiteral("Saisir un nom de client pour un encaissement à crédit")};
    if (!r.accepte()) return Refus{r.titre, r.texte};
    return std::nullopt;
}

QList<LigneVente> cumulerLignes(const QList<QList<LigneVente>>& lignesParVente) {
    QList<LigneVente> r;
    for (const QList<LigneVente>& lignes : lignesParVente)
        for (const LigneVente& l : lignes) {
            auto meme = std::find_if(r.begin(), r.end(), [&](const LigneVente& c) {
                return c.produit.id == l.produit.id && c.venteEnLot == l.venteEnLot && c.prixUnitaire == l.prixUnitaire;
            });
            // A merged line keeps the other fields of its first occurrence: quantities 2 and 3 at
            // 500 give one line of 5, and the same product at 450 stays apart.
            if (meme == r.end())
                r.append(l);
            else
                meme->quantite = meme->quantite + l.quantite;
        }
    return r;
}

bool correspond(const VenteAEncaisser& v, const QString& recherche) {
    if (recherche.isEmpty()) return true;
    if (QString::number(v.id).contains(recherche)) return true;
    // A sale without a waiter's name can be found by its number only.
    return v.serveurNom.value_or(QString()).toLower().contains(recherche.toLower());
}

bool rechercheParNom(const QString& recherche) {
    return std::any_of(recherche.begin(), recherche.end(),
                       [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

}  // namespace encaissement
