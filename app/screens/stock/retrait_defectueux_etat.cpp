/*
 * Keeps the rules for withdrawing unsellable stock, from filling a basket to reading past
 * withdrawals back as operations. Products enter the basket through the form (ajouterLigne) or
 * through a scan or tile (scanner, ajouterDirect); each path answers with an optional alert and
 * where the focus goes next. verifierAvantEnvoi, lignesService and jourEnvoye then supply what is
 * sent. For the history, mouvementsPeriode narrows the movements, operations groups them, and the
 * OperationRetrait methods describe a group mostly from its first movement, so a group must never
 * be empty.
 */
#include "screens/stock/retrait_defectueux_etat.h"

#include "core/utils/formatters.h"
#include "platform/dates_stockage.h"
#include "screens/shared/stock_regles.h"
#include "services/commun/session_utilisateur.h"

#include <QHash>
#include <QSet>

#include <algorithm>

using operationsstock::Alerte;
using operationsstock::Focus;
using operationsstock::Reponse;
using stockecran::fmtQ;

// kPerime is the reason ajouterLigne returns to after each line; kAutre makes motifEffectif read
// the free text instead of the list entry.
const QStringList& RetraitEtat::motifs() {
    static const QStringList m{kPerime, QStringLiteral("Cassé / Abîmé"), QStringLiteral("Erreur de livraison"),
                               QStringLiteral("Volé"), kAutre};
    return m;
}

RetraitEtat::RetraitEtat(QList<StockProduit> produits, bool magasinActif, QDateTime maintenant)
    : SaisieProduit(std::move(produits)), dateRetrait(std::move(maintenant)), magasinActif_(magasinActif) {}

QList<StockProduit> RetraitEtat::produitsFiltres() const {
    QList<StockProduit> out;
    for (const StockProduit& p : produits())
        if (operationsstock::nomCorrespond(p.nom, recherche)) out.append(p);
    return out;
}

// Free text made only of spaces comes out empty, which both ways of adding refuse as a missing
// reason.
QString RetraitEtat::motifEffectif() const { return motif == kAutre ? motifAutre.trimmed() : motif; }

QString RetraitEtat::apercu() const {
    const StockProduit* p = produitSelectionne();
    if (!p) return QStringLiteral("—");
    return Formatters::nombreFcfa(p->prixAchat * operationsstock::lireQuantite(texteQuantite));
}

// Quantity is checked before the reason, and a refusal leaves the form as typed. Nothing is merged
// here: adding the same product twice gives two lines, unlike ajouterDirect.
Reponse RetraitEtat::ajouterLigne() {
    const StockProduit* p = produitSelectionne();
    if (!p) return {};
    const Quantite q = operationsstock::lireQuantite(texteQuantite);
    if (!(q > Quantite())) return {Alerte{QStringLiteral("Quantité invalide"), QStringLiteral("Quantité invalide")}};
    const QString m = motifEffectif();
    if (m.isEmpty()) return {Alerte{QStringLiteral("Motif requis"), QStringLiteral("Motif requis")}};
    // depuisMagasin is read here, before the reset below puts it back to false for the next line.
    panier_.append({*p, q, m, magasinActif_ && depuisMagasin});
    oublierSelection();
    texteQuantite = QStringLiteral("1");
    motif = kPerime;
    motifAutre.clear();
    depuisMagasin = false;
    return {std::nullopt, Focus::codeBarre};
}

// In direct mode a known code goes straight to the basket as one unit; otherwise it only selects
// the product and the focus moves to the quantity.
Reponse RetraitEtat::scanner(const QString& texte) {
    const QString code = texte.trimmed();
    if (code.isEmpty()) return {};
    const StockProduit* p = operationsstock::parCodeBarre(produits(), code);
    if (!p) return {operationsstock::produitIntrouvable(code), Focus::codeBarre};
    if (modeDirect) return ajouterDirect(p->id);
    selectionner(p->id);
    return {std::nullopt, Focus::quantite};
}

// Adds one unit, whatever quantity is typed, and keeps the reason and source in place so that a
// series of scans shares them. A tile leaves the focus where it is, while a scan returns it to the
// barcode field for the next one.
Reponse RetraitEtat::ajouterDirect(qint64 produitId, bool tuile) {
    const auto it = std::find_if(produits().cbegin(), produits().cend(),
                                 [produitId](const StockProduit& p) { return p.id == produitId; });
    if (it == produits().cend()) return {};
    const Focus apres = tuile ? Focus::inchange : Focus::codeBarre;
    const QString m = motifEffectif();
    if (m.isEmpty()) {
        if (!tuile) return {Alerte{QStringLiteral("Motif requis"), QStringLiteral("Motif requis")}, apres};
        // The alert points to the options panel, so it is opened for a tile.
        afficherOptions = true;
        return {Alerte{QStringLiteral("Motif requis"), QStringLiteral("Choisissez un motif dans « Plus d'options »")},
                apres};
    }
    const bool magasin = magasinActif_ && depuisMagasin;
    // Lines merge only when product, reason and source all match: two scans under one reason give
    // a single line of 2, and a third under another reason starts a second line of 1.
    for (LignePanierRetrait& l : panier_)
        if (l.produit.id == produitId && l.motif == m && l.depuisMagasin == magasin) {
            l.quantite += Quantite::entiere(1);
            return {std::nullopt, apres};
        }
    panier_.append({*it, Quantite::entiere(1), m, magasin});
    return {std::nullopt, apres};
}

// A zero or negative quantity removes the line, which shifts the later indexes down by one. An
// index out of range is ignored.
void RetraitEtat::setQtePanier(int index, Quantite q) {
    if (index < 0 || index >= panier_.size()) return;
    if (!(q > Quantite()))
        panier_.removeAt(index);
    else
        panier_[index].quantite = q;
}

void RetraitEtat::supprimer(int index) {
    if (index >= 0 && index < panier_.size()) panier_.removeAt(index);
}

bool RetraitEtat::produitAuPanier(qint64 produitId) const {
    return std::any_of(panier_.cbegin(), panier_.cend(),
                       [produitId](const LignePanierRetrait& l) { return l.produit.id == produitId; });
}

Montant RetraitEtat::valeur(const LignePanierRetrait& l) { return l.produit.prixAchat * l.quantite; }

Montant RetraitEtat::valeurTotale() const {
    Montant t;
    for (const LignePanierRetrait& l : panier_) t += valeur(l);
    return t;
}

// Counts lines, not units: one product with quantity 5 reads "1 article à retirer". The plural
// starts at 2, so 0 stays singular.
QString RetraitEtat::piedCompte() const {
    const qsizetype n = panier_.size();
    return QStringLiteral("%1 article%2 à retirer").arg(n).arg(n >= 2 ? QStringLiteral("s") : QString());
}

QString RetraitEtat::piedValeur() const {
    if (panier_.isEmpty()) return {};
    return QStringLiteral("Valeur totale : ") + Formatters::nombreFcfa(valeurTotale());
}

QString RetraitEtat::enteteMobile() const {
    const qsizetype n = panier_.size();
    return QStringLiteral("À retirer — %1 ligne%2").arg(n).arg(n >= 2 ? QStringLiteral("s") : QString());
}

// An empty basket is the only case to refuse here, since quantities and reasons are checked as
// lines are added and setQtePanier drops lines that fall to zero.
std::optional<Alerte> RetraitEtat::verifierAvantEnvoi() const {
    if (panier_.isEmpty()) return Alerte{QStringLiteral("Liste vide"), QStringLiteral("Aucun produit dans la liste")};
    return std::nullopt;
}

QList<LigneRetraitDefectueux> RetraitEtat::lignesService() const {
    QList<LigneRetraitDefectueux> out;
    for (const LignePanierRetrait& l : panier_) out.append({l.depuisMagasin, l.motif, l.produit.id, l.quantite});
    return out;
}

QString RetraitEtat::jourEnvoye() const { return dateRetrait.date().toString(datesstockage::kJour); }

// Any mode other than "direct" means select first. Without barcodes the options are opened;
// turning barcodes back on does not close them.
void RetraitEtat::appliquerReglages(bool codebarre, const QString& mode) {
    codebarreActif = codebarre;
    modeDirect = mode == QLatin1String("direct");
    if (!codebarre) afficherOptions = true;
}

// --- History

qint64 OperationRetrait::id() const { return retraitId.value_or(mouvements.first().id); }

std::optional<QDateTime> OperationRetrait::date() const {
    const QDateTime& d = mouvements.first().createdAt;
    return d.isValid() ? std::optional(d) : std::nullopt;
}

QString OperationRetrait::agentLabel() const {
    const StockMouvement& m = mouvements.first();
    return m.userNom.isEmpty() ? m.agentTexte : m.userNom;
}

std::optional<qint64> OperationRetrait::createdBy() const { return mouvements.first().createdBy; }

bool OperationRetrait::estAnnule() const { return mouvements.first().retraitAnnuleAt.has_value(); }

// An empty reason counts as a value of its own, so a group mixing "Volé" with an empty one reads
// "Divers".
QString OperationRetrait::motifLabel() const {
    QSet<QString> vus;
    for (const StockMouvement& m : mouvements) vus.insert(m.motif);
    if (vus.size() >= 2) return QStringLiteral("Divers");
    const QString seul = *vus.cbegin();
    return seul.isEmpty() ? QStringLiteral("—") : seul;
}

// The price stored on the movement wins over the product's present one: stored at 500 with the
// product now at 600, it gives 500. Without either, the amount is a default Montant.
Montant OperationRetrait::prixUnitaire(const StockMouvement& m, const QList<StockProduit>& produits) {
    if (m.prixUnitaireRetrait) return *m.prixUnitaireRetrait;
    for (const StockProduit& p : produits)
        if (p.id == m.boissonId) return p.prixAchat;
    return Montant();
}

Montant OperationRetrait::montant(const StockMouvement& m, const QList<StockProduit>& produits) {
    return prixUnitaire(m, produits) * m.quantite;
}

Montant OperationRetrait::valeur(const QList<StockProduit>& produits) const {
    Montant t;
    for (const StockMouvement& m : mouvements) t += montant(m, produits);
    return t;
}

// The prefix keeps the two kinds of id apart: withdrawal 7 is "r7", movement 7 is "m7". operations
// builds its grouping keys the same way.
QString OperationRetrait::cle() const {
    return retraitId ? QStringLiteral("r%1").arg(*retraitId) : QStringLiteral("m%1").arg(mouvements.first().id);
}

namespace historiquedefectueux {

QList<StockMouvement> mouvementsPeriode(const QList<StockMouvement>& mouvements, const QDateTime& debut,
                                        const QDateTime& fin) {
    QList<StockMouvement> out;
    for (const StockMouvement& m : mouvements) {
        if (m.type != QLatin1String("defectueux")) continue;
        const QDate d = m.createdAt.date();
        // Both ends are included and compared by day, so a start at 18:00 still keeps a movement
        // from 08:00 that day. Movements without a valid date are kept whatever the period.
        if (!d.isValid() || (d >= debut.date() && d <= fin.date())) out.append(m);
    }
    return out;
}

// A movement without a withdrawal id forms a group by itself.
QList<OperationRetrait> operations(const QList<StockMouvement>& periode, const QString& recherche) {
    QList<OperationRetrait> groupes;
    QHash<QString, int> index;
    for (const StockMouvement& m : periode) {
        const QString cle = m.retraitId ? QStringLiteral("r%1").arg(*m.retraitId) : QStringLiteral("m%1").arg(m.id);
        const auto it = index.constFind(cle);
        if (it != index.cend()) {
            groupes[*it].mouvements.append(m);
            continue;
        }
        // Stores the position the new group is about to take, so this must come before the append.
        // Positions stay valid because groups are only removed after the loop.
        index.insert(cle, int(groupes.size()));
        groupes.append({m.retraitId, {m}});
    }
    if (!recherche.isEmpty()) {
        const QString r = recherche.toLower();
        // The search runs on whole groups: one matching product keeps all of the operation's
        // movements, so its value stays complete.
        groupes.removeIf([&r](const OperationRetrait& op) {
            return std::none_of(op.mouvements.cbegin(), op.mouvements.cend(),
                                [&r](const StockMouvement& m) { return m.produitNom.toLower().contains(r); });
        });
    }
    // Newest first, by each group's first movement; equal dates keep the order in which they were
    // met.
    std::stable_sort(groupes.begin(), groupes.end(), [](const OperationRetrait& a, const OperationRetrait& b) {
        return a.mouvements.first().createdAt > b.mouvements.first().createdAt;
    });
    return groupes;
}

Montant valeurTotale(const QList<OperationRetrait>& ops, const QList<StockProduit>& produits) {
    Montant t;
    for (const OperationRetrait& op : ops) t += op.valeur(produits);
    return t;
}

// A movement without a withdrawal id cannot be cancelled, whatever the session's rights.
bool peutAnnuler(const OperationRetrait& op, const SessionUtilisateur& session) {
    return op.retraitId && !op.estAnnule() && operationsstock::peutAnnuler(session, op.createdBy());
}

}  // namespace historiquedefectueux
