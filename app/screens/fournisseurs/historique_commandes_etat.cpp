/*
 * Works out what the order history lists, counts, totals and offers, from the loaded orders and
 * the view state alone. garde() is the single filter behind the list, the total and the packaging
 * columns, and the count is the size of that list, so they always agree. Nothing is cached: each
 * query walks the loaded orders again. Supplier and state filters therefore act on the next query,
 * while typed dates wait until rechercher() copies them over the applied ones.
 */
#include "screens/fournisseurs/historique_commandes_etat.h"

#include "core/utils/formatters.h"
#include "services/fournisseurs/bon_commande_pdf.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace historiquecommandes {

namespace {
const QString kJourEtatHistorique = QStringLiteral("dd/MM/yyyy");
constexpr qint64 kTrenteJoursHistorique = 2592000;  // seconds

// std::clamp with the bounds in either order: the upper one wins when they cross.
int tenirEntre(int v, int bas, int haut) { return std::min(std::max(v, bas), haut); }
}  // namespace

QString nfQ(const Quantite& q) { return texteQuantite(q); }

// The anchor is tested before the trim, and the word must end there: "Emballage bois" gives
// "bois", "Emballages bois" stays whole, and "emballage" alone gives an empty text.
QString abregeNomEmb(const QString& nom) {
    static const QRegularExpression motEmballage(
        QStringLiteral("^emballage\\b"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return QString(nom).remove(motEmballage).trimmed();
}

Badge statutBadge(const QString& statut) {
    if (statut == QLatin1String("recu")) return {QStringLiteral("Reçu"), Teinte::vert};
    if (statut == QLatin1String("partiel")) return {QStringLiteral("Partiel"), Teinte::orange};
    if (statut == QLatin1String("annule")) return {QStringLiteral("Annulé"), Teinte::rouge};
    // Any state not matched above, known or not, is shown as ordered.
    return {QStringLiteral("Commandé"), Teinte::grisBleu};
}

// Receiving and modifying exclude each other: the first needs an order not yet received, the
// second one already received. Printing depends on the right alone, whatever the state.
ActionsCommande actions(const StockAppro& a, const DroitsCommandes& d, bool avecModifier) {
    ActionsCommande x;
    const bool annule = a.statut == QLatin1String("annule");
    x.annuler = !annule && d.annuler;
    x.reprendre = annule && d.reprendre;
    x.receptionner = !annule && !a.estReceptionne() && d.receptionner;
    x.modifier = !a.estAnnule() && a.estReceptionne() && avecModifier;
    x.imprimerBC = d.imprimer;
    return x;
}

Quantite quantiteAffichee(const StockApproLigne& l) { return l.qteRecue > Quantite() ? l.qteRecue : l.quantite; }

// With 3 packaging columns the limit is 446 + 132 + 120 = 698: a 697 pixel area is narrow, a 698
// one is not.
bool modeEtroit(int largeurZone, int nbColonnesEmb) {
    return largeurZone < kLargeurFixeTable + kLargeurColonneEmb * nbColonnesEmb + 120;
}

// For an area of 800, names 200 wide and a total 150 wide, the wish is max(424, 340) = 424, under
// the cap of 560. In an area of 400 the cap falls to 368 and wins; it never goes below 300.
int largeurDetail(int largeurZone, double largeurNoms, double largeurTotal) {
    const double t = largeurTotal > 0 ? largeurTotal : 0;
    const int haut = std::clamp(largeurZone - 32, 300, 560);
    const double voulu = std::max(largeurNoms + 224, t + 190);
    return tenirEntre(int(std::ceil(voulu)), 300, haut);
}

// In a 1000 × 600 area a window 400 wide may go to x 584 and y 364. Without a stored place it
// opens at (584, 16), may be 568 high and takes 420. In an area 200 high it sits at y 0 and is 200
// high.
GeometrieFlottante geometrieFlottante(QSize zone, int largeur, std::optional<QPoint> position,
                                      std::optional<int> hauteur) {
    GeometrieFlottante g;
    const int w = zone.width(), h = zone.height();
    g.maxGauche = std::max(0, w - largeur - 16);
    g.maxHaut = std::max(0, h - 220 - 16);
    const QPoint p = position.value_or(QPoint(g.maxGauche, 16));
    g.position = QPoint(tenirEntre(p.x(), 0, g.maxGauche), tenirEntre(p.y(), 0, g.maxHaut));
    // An area lower than the least height gives the window all of it.
    g.hauteurMax = h < 220 ? std::max(0, h) : tenirEntre(h - g.position.y() - 16, 220, h);
    g.hauteur = tenirEntre(hauteur.value_or(420), std::min(220, g.hauteurMax), g.hauteurMax);
    return g;
}

// The typed dates copy the applied ones, so dateDebut_ and dateFin_ must stay declared before them
// in the class.
EtatHistorique::EtatHistorique(const QDateTime& maintenant)
    : dateDebut_(maintenant.addSecs(-kTrenteJoursHistorique)),
      dateFin_(maintenant),
      debutSaisie_(dateDebut_),
      finSaisie_(dateFin_) {}

void EtatHistorique::remplacer(QList<StockAppro> appros, QList<Fournisseur> fournisseurs) {
    appros_ = std::move(appros);
    fournisseurs_ = std::move(fournisseurs);
}

void EtatHistorique::rechercher() {
    dateDebut_ = debutSaisie_;
    dateFin_ = finSaisie_;
}

// Keeps filtreStatut_ within the four values garde() knows.
void EtatHistorique::definirFiltreStatut(const QString& statut) {
    static const QSet<QString> connus{QStringLiteral("tous"), QStringLiteral("en_cours"), QStringLiteral("receptionne"),
                                      QStringLiteral("annule")};
    filtreStatut_ = connus.contains(statut) ? statut : QStringLiteral("tous");
}

bool EtatHistorique::garde(const StockAppro& a) const {
    if (filtreFournisseur_ && a.fournisseurId != filtreFournisseur_) return false;
    const bool annule = a.statut == QLatin1String("annule");
    if (filtreStatut_ == QLatin1String("en_cours") && (annule || a.estReceptionne())) return false;
    if (filtreStatut_ == QLatin1String("receptionne") && !a.estReceptionne()) return false;
    if (filtreStatut_ == QLatin1String("annule") && !annule) return false;
    const QDate jour = a.date.date();
    if (!jour.isValid()) return false;
    // The order counts at midnight of its day and both ends are included, so an end of 31/03 at
    // 00:00 still keeps an order made on 31/03 at 18:00.
    const QDateTime debutJour(jour, QTime(0, 0));
    return debutJour >= dateDebut_ && debutJour <= dateFin_;
}

QList<StockAppro> EtatHistorique::filtered() const {
    QList<StockAppro> out;
    for (const StockAppro& a : appros_)
        if (garde(a)) out.append(a);
    return out;
}

Montant EtatHistorique::totalPeriode() const {
    Montant t;
    for (const StockAppro& a : appros_)
        if (garde(a)) t += a.montantTotal;
    return t;
}

QStringList EtatHistorique::colonnesEmb() const {
    QSet<QString> vus;
    QStringList noms;
    for (const StockAppro& a : appros_) {
        if (!garde(a)) continue;
        for (const ApproEmballageLigne& e : a.emballages)
            if (e.qteEnvoyees > Quantite() && !vus.contains(e.nom)) {
                vus.insert(e.nom);
                noms.append(e.nom);
            }
    }
    // By character code, as the list has always sorted them.
    std::sort(noms.begin(), noms.end(), [](const QString& x, const QString& y) { return x.compare(y) < 0; });
    return noms;
}

QString EtatHistorique::texteCompte() const { return QStringLiteral("%1 commande(s)").arg(filtered().size()); }

QString EtatHistorique::textePeriode() const {
    return dateDebut_.toString(kJourEtatHistorique) + QStringLiteral(" → ") + dateFin_.toString(kJourEtatHistorique);
}

QString EtatHistorique::resumeFiltres() const {
    QStringList p{QStringLiteral("Du ") + dateDebut_.toString(kJourEtatHistorique),
                  QStringLiteral("Au ") + dateFin_.toString(kJourEtatHistorique)};
    if (filtreStatut_ != QLatin1String("tous")) p << libelleFiltreStatut(filtreStatut_);
    return p.join(QStringLiteral("  •  "));
}

QString libelleFiltreStatut(const QString& statut) {
    if (statut == QLatin1String("en_cours")) return QStringLiteral("En cours");
    if (statut == QLatin1String("receptionne")) return QStringLiteral("Réceptionné");
    if (statut == QLatin1String("annule")) return QStringLiteral("Annulé");
    return QStringLiteral("Tous");
}

// The first line bearing the name decides, even when its count is 0.
QString celluleEmballage(const StockAppro& a, const QString& nom) {
    for (const ApproEmballageLigne& e : a.emballages)
        if (e.nom == nom) return e.qteEnvoyees > Quantite() ? nfQ(e.qteEnvoyees) : QStringLiteral("-");
    return QStringLiteral("-");
}

}  // namespace historiquecommandes
