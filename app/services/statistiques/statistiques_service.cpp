#include "services/statistiques/statistiques_service.h"

#include "platform/dates_stockage.h"
#include "platform/executeur.h"
#include "platform/journal.h"
#include "platform/mysql_connexion.h"
#include "services/commun/database_service.h"

#include <QMap>

#include <algorithm>
#include <array>
#include <atomic>
#include <exception>
#include <functional>
#include <future>
#include <mutex>

namespace {

using datesstockage::kJour;

SqlParams bornes(const QDate& debut, const QDate& fin) {
    return {{QStringLiteral("debut"), debut.toString(kJour)},
            {QStringLiteral("fin"), StatistiquesService::_dNext(fin)}};
}

// A sale document: any folio not cancelled; an order: a sale document of type "commande".
const QString kPeriodeFolio = QStringLiteral("f.statut <> 'annule' AND f.created_at >= :debut AND f.created_at < :fin");
const QString kFoliosCommandes = QStringLiteral("f.type_folio = 'commande' AND ") + kPeriodeFolio;

// Credit notes that an exchange made carry no money of their own.
const QString kAvoirHorsEchange = QStringLiteral(
    "NOT EXISTS (SELECT 1 FROM avoirs_boissons_echanges xb WHERE xb.avoir_id = a.id) "
    "AND NOT EXISTS (SELECT 1 FROM echanges_produits xp WHERE xp.avoir_id = a.id)");

// The period's order lines summed per product, before any product is joined (a year holds hundreds
// of thousands of lines and a few hundred products).
const QString kLignesParProduit =
    QStringLiteral(
        "SELECT l.boisson_id, SUM(l.quantite) AS qte, SUM(l.montant) AS ca FROM folio_lignes l JOIN folios f "
        "ON f.id = l.folio_id WHERE ") +
    kFoliosCommandes + QStringLiteral(" GROUP BY l.boisson_id");

// What is still owed on a document sold on credit.
const QString kResteCredit =
    QStringLiteral("f.mode_paiement = 'credit' AND f.montant_total > COALESCE(f.montant_paye, 0)");

QString periode(const QString& alias) {
    return QStringLiteral("%1.created_at >= :debut AND %1.created_at < :fin").arg(alias);
}

DbLigne premiere(const DbResultat& r) { return r.lignes.isEmpty() ? DbLigne() : r.lignes.first(); }

// Runs a read on a connection: one of the service's own when one is free, else the shared one.
using Travail = std::function<void(SqlExecuteur&)>;
using Voie = std::function<void(const Travail&)>;

// A read started ahead on the pool. Whoever needs it first runs it: the pool, or the reader when the
// pool has not reached it yet, so that a full pool never leaves a reader waiting on queued work.
template <class T>
class Devancee {
public:
    explicit Devancee(std::function<T()> lire) : tache_(std::move(lire)), resultat_(tache_.get_future().share()) {}

    void mener() {
        if (!pris_.test_and_set()) tache_();
    }
    // Its value or its failure, thrown again to each reader.
    const T& valeur() {
        mener();
        return resultat_.get();
    }
    void attendre() {
        mener();
        resultat_.wait();
    }

private:
    std::packaged_task<T()> tache_;
    std::shared_future<T> resultat_;
    std::atomic_flag pris_ = ATOMIC_FLAG_INIT;
};

// One read of a table, run at most once for every figure of a call that needs it; its failure is
// kept and thrown again to each of them.
template <class T>
class Passe {
public:
    Passe() = default;
    Passe(const Passe&) = delete;
    Passe& operator=(const Passe&) = delete;
    // Nothing started here outlives the call.
    ~Passe() {
        if (devancee_) devancee_->attendre();
    }

    // Starts the read now, beside the caller's.
    void devancer(std::function<T()> lire) {
        devancee_ = std::make_shared<Devancee<T>>(std::move(lire));
        executeur::lancer("StatistiquesService.lire", [d = devancee_] { d->mener(); });
    }

    template <class F>
    const T& valeur(F&& lire) {
        if (devancee_) return devancee_->valeur();
        if (erreur_) std::rethrow_exception(erreur_);
        if (!valeur_) {
            try {
                valeur_.emplace(lire());
            } catch (...) {
                erreur_ = std::current_exception();
                throw;
            }
        }
        return *valeur_;
    }

private:
    std::optional<T> valeur_;
    std::exception_ptr erreur_;
    std::shared_ptr<Devancee<T>> devancee_;
};

// The period's sale documents (not cancelled) of one day.
struct JourFolios {
    qint64 nb = 0;  // orders
    Montant ca, versCompte, credit;
    qint64 nbCredit = 0;
};
// Per day, and the orders of the period just before when asked.
struct FoliosPeriode {
    QMap<QString, JourFolios> jours;
    JourFolios precedent;
};

// The payments of the period's documents: per day, per stored mode as the server groups them, and
// in all.
struct PaiementsPeriode {
    QHash<QString, Montant> parJour;
    QList<StatModePaiement> parMode;
    Montant total;
};

struct ProduitVendu {
    qint64 id = 0;
    StatProduit produit;
};
struct ProduitsPeriode {
    QList<ProduitVendu> produits;
    Montant benefice;  // at today's purchase prices
};

// One pass over the documents from :precedent, grouped by day; the days before :debut fall in one
// group, the previous period's.
FoliosPeriode lireFolios(SqlExecuteur& x, const SqlParams& p) {
    const DbResultat r = x.executer(
        QStringLiteral("SELECT IF(f.created_at < :debut, NULL, DATE(f.created_at)) AS jour, SUM(f.type_folio = "
                       "'commande') AS nb, SUM(CASE WHEN f.type_folio = 'commande' THEN f.montant_total END) AS ca, "
                       "SUM(f.vers_compte) AS vc, SUM(") +
            kResteCredit + QStringLiteral(") AS nb_credit, SUM(CASE WHEN ") + kResteCredit +
            QStringLiteral(" THEN f.montant_total - COALESCE(f.montant_paye, 0) END) AS credit FROM folios f WHERE "
                           "f.statut <> 'annule' AND f.created_at >= :precedent AND f.created_at < :fin GROUP BY 1"),
        p);
    FoliosPeriode fp;
    for (const DbLigne& l : r.lignes) {
        JourFolios& j = l.estNull(QStringLiteral("jour")) ? fp.precedent : fp.jours[l.texte(QStringLiteral("jour"))];
        j.nb += l.entier(QStringLiteral("nb"));
        j.ca += l.montant(QStringLiteral("ca"));
        j.versCompte += l.montant(QStringLiteral("vc"));
        j.nbCredit += l.entier(QStringLiteral("nb_credit"));
        j.credit += l.montant(QStringLiteral("credit"));
    }
    return fp;
}

// One pass over the payments: per stored mode and day, each mode's total (its documents counted
// once) and the grand total from the server's roll-up rows.
PaiementsPeriode lirePaiements(SqlExecuteur& x, const SqlParams& p) {
    const DbResultat r =
        x.executer(QStringLiteral("SELECT p.mode_reglement AS mode, DATE(f.created_at) AS jour, COUNT(DISTINCT "
                                  "p.folio_id) AS nb, SUM(p.montant_paye) AS montant FROM paiements p JOIN folios f ON "
                                  "f.id = p.folio_id WHERE ") +
                       kPeriodeFolio + QStringLiteral(" GROUP BY p.mode_reglement, DATE(f.created_at) WITH ROLLUP"),
                   p);
    PaiementsPeriode pp;
    for (const DbLigne& l : r.lignes) {
        const Montant montant = l.montant(QStringLiteral("montant"));
        if (l.estNull(QStringLiteral("mode")))
            pp.total = montant;
        else if (l.estNull(QStringLiteral("jour")))
            pp.parMode.append({l.texte(QStringLiteral("mode")), montant, l.entier(QStringLiteral("nb"))});
        else
            pp.parJour[l.texte(QStringLiteral("jour"))] += montant;
    }
    return pp;
}

// One pass over the lines, per product, with the margin of them all from the roll-up row.
ProduitsPeriode lireProduits(SqlExecuteur& x, const SqlParams& p) {
    const DbResultat r = x.executer(
        QStringLiteral("SELECT t.id, MIN(t.nom) AS nom, MIN(COALESCE(t.categorie, '')) AS categorie, "
                       "SUM(s.qte) AS qte, SUM(s.ca) AS ca, ROUND(SUM(s.ca - s.qte * t.prix_achat), 2) AS "
                       "benefice FROM (") +
            kLignesParProduit + QStringLiteral(") s JOIN tarifs t ON t.id = s.boisson_id GROUP BY t.id WITH ROLLUP"),
        p);
    ProduitsPeriode pp;
    pp.produits.reserve(r.lignes.size());
    for (const DbLigne& l : r.lignes) {
        if (l.estNull(QStringLiteral("id"))) {
            pp.benefice = l.montant(QStringLiteral("benefice"));
            continue;
        }
        pp.produits.append({l.entier(QStringLiteral("id")),
                            {l.texte(QStringLiteral("nom")), l.texte(QStringLiteral("categorie")),
                             l.quantite(QStringLiteral("qte")), l.montant(QStringLiteral("ca"))}});
    }
    return pp;
}

// The other tables of the period and the figures of the moment: one row of one-row reads.
QString sqlAutres() {
    auto echanges = [](const QString& consignation, const QString& produit, const QString& nom) {
        return QStringLiteral(
                   "(SELECT (SELECT COALESCE(SUM(x.montant), 0) FROM %1 x JOIN avoirs_boissons_echanges e ON "
                   "e.id = x.echange_id WHERE e.created_at >= :debut AND e.created_at < :fin) + (SELECT "
                   "COALESCE(SUM(y.montant), 0) FROM %2 y JOIN echanges_produits e2 ON e2.id = y.echange_id "
                   "WHERE e2.created_at >= :debut AND e2.created_at < :fin) AS %3) %3")
            .arg(consignation, produit, nom);
    };
    const QStringList parts = {
        QStringLiteral("(SELECT COALESCE(SUM(r.montant), 0) AS retours FROM retour_produit r WHERE ") + periode("r") +
            QStringLiteral(") retours"),
        QStringLiteral("(SELECT COALESCE(SUM(CASE WHEN d.type = 'caisse' THEN d.montant END), 0) AS dep_caisse, "
                       "COALESCE(SUM(CASE WHEN d.type = 'comptable' THEN d.montant END), 0) AS dep_comptables FROM "
                       "depenses d WHERE ") +
            periode("d") + QStringLiteral(") dep"),
        QStringLiteral("(SELECT COALESCE(SUM(v.montant), 0) AS versements FROM versements_client v WHERE ") +
            periode("v") + QStringLiteral(") versements"),
        QStringLiteral("(SELECT COALESCE(SUM(a.montant), 0) AS avoirs_crees FROM avoirs a WHERE ") + periode("a") +
            QStringLiteral(" AND ") + kAvoirHorsEchange + QStringLiteral(") avoirs_crees"),
        QStringLiteral("(SELECT COALESCE(SUM(ap.montant), 0) AS avoirs_payes FROM avoirs_paiements ap WHERE ") +
            periode("ap") + QStringLiteral(") avoirs_payes"),
        QStringLiteral("(SELECT (SELECT COALESCE(SUM(solde), 0) FROM clients WHERE solde > 0) + (SELECT "
                       "COALESCE(SUM(solde), 0) FROM clients_affinite WHERE solde > 0) AS creances) creances"),
        QStringLiteral(
            "(SELECT (SELECT COALESCE(SUM(s.montant), 0) FROM avances_salaire s WHERE s.type = 'caisse' AND "
            "s.created_at >= :debut AND s.created_at < :fin) - (SELECT COALESCE(SUM(r.montant), 0) FROM "
            "remboursements_avance r WHERE r.type = 'caisse' AND r.created_at >= :debut AND r.created_at < :fin) + "
            "(SELECT COALESCE(SUM(sp.montant_net), 0) FROM salaires_paiements sp WHERE sp.created_at >= :debut AND "
            "sp.created_at < :fin) AS personnel) personnel"),
        echanges(QStringLiteral("avoirs_boissons_echange_reglements"), QStringLiteral("echanges_produits_reglements"),
                 QStringLiteral("complements")),
        echanges(QStringLiteral("avoirs_boissons_echange_remboursements"),
                 QStringLiteral("echanges_produits_remboursements"), QStringLiteral("remboursements")),
        QStringLiteral("(SELECT COALESCE(SUM(COALESCE(ca.ecart_especes, 0) + COALESCE(ca.ecart_mobile, 0) + "
                       "COALESCE(ca.ecart_carte, 0) + COALESCE(ca.manque_surplus_stock, 0)), 0) AS ecart FROM "
                       "caisses_arrets ca WHERE ca.statut <> 'annule' AND ") +
            periode("ca") + QStringLiteral(") ecart"),
        QStringLiteral("(SELECT COALESCE(ROUND(SUM((ab.quantite - ab.quantite_consommee) * COALESCE(ab.prix_unitaire, "
                       "0)), 2), 0) AS consignations FROM avoirs_boissons ab WHERE ab.quantite > "
                       "ab.quantite_consommee) consignations"),
        QStringLiteral("(SELECT COALESCE(SUM(GREATEST(0, a.montant - COALESCE(pa.total, 0))), 0) AS avoirs_en_cours "
                       "FROM avoirs a LEFT JOIN (SELECT avoir_id, SUM(montant) AS total FROM avoirs_paiements GROUP "
                       "BY avoir_id) pa ON pa.avoir_id = a.id) avoirs_en_cours"),
    };
    return QStringLiteral("SELECT * FROM ") + parts.join(QStringLiteral(" CROSS JOIN "));
}

// Money in and money out of the period's other tables, per day.
QString sqlMouvements() {
    // Each part sums one table per day, in the money-in column or in the money-out one.
    auto colonnes = [](bool entree, const QString& somme) {
        return entree ? somme + QStringLiteral(" AS entree, 0 AS sortie")
                      : QStringLiteral("0 AS entree, ") + somme + QStringLiteral(" AS sortie");
    };
    auto parJour = [&](bool entree, const QString& table, const QString& alias, const QString& montant,
                       const QString& condition = {}) {
        return QStringLiteral("SELECT DATE(%1.created_at) AS jour, ").arg(alias) +
               colonnes(entree, QStringLiteral("SUM(%1)").arg(montant)) +
               QStringLiteral(" FROM %1 %2 WHERE ").arg(table, alias) + periode(alias) +
               (condition.isEmpty() ? QString() : QStringLiteral(" AND ") + condition) +
               QStringLiteral(" GROUP BY DATE(%1.created_at)").arg(alias);
    };
    auto parEchange = [&](bool entree, const QString& table, const QString& entete) {
        return QStringLiteral("SELECT DATE(e.created_at) AS jour, ") +
               colonnes(entree, QStringLiteral("SUM(x.montant)")) +
               QStringLiteral(" FROM %1 x JOIN %2 e ON e.id = x.echange_id WHERE ").arg(table, entete) + periode("e") +
               QStringLiteral(" GROUP BY DATE(e.created_at)");
    };
    const bool entree = true, sortie = false;
    const QStringList parts = {
        parJour(entree, QStringLiteral("avoirs"), QStringLiteral("a"), QStringLiteral("a.montant"), kAvoirHorsEchange),
        parJour(entree, QStringLiteral("versements_client"), QStringLiteral("v"), QStringLiteral("v.montant")),
        parEchange(entree, QStringLiteral("avoirs_boissons_echange_reglements"),
                   QStringLiteral("avoirs_boissons_echanges")),
        parEchange(entree, QStringLiteral("echanges_produits_reglements"), QStringLiteral("echanges_produits")),
        parJour(sortie, QStringLiteral("retour_produit"), QStringLiteral("r"), QStringLiteral("r.montant")),
        parJour(sortie, QStringLiteral("depenses"), QStringLiteral("d"), QStringLiteral("d.montant"),
                QStringLiteral("d.type IN ('caisse', 'comptable')")),
        parJour(sortie, QStringLiteral("avoirs_paiements"), QStringLiteral("ap"), QStringLiteral("ap.montant")),
        parJour(sortie, QStringLiteral("avances_salaire"), QStringLiteral("s"), QStringLiteral("s.montant"),
                QStringLiteral("s.type = 'caisse'")),
        parJour(sortie, QStringLiteral("remboursements_avance"), QStringLiteral("ra"), QStringLiteral("-ra.montant"),
                QStringLiteral("ra.type = 'caisse'")),
        parJour(sortie, QStringLiteral("salaires_paiements"), QStringLiteral("sp"), QStringLiteral("sp.montant_net")),
        parEchange(sortie, QStringLiteral("avoirs_boissons_echange_remboursements"),
                   QStringLiteral("avoirs_boissons_echanges")),
        parEchange(sortie, QStringLiteral("echanges_produits_remboursements"), QStringLiteral("echanges_produits")),
    };
    return QStringLiteral("SELECT jour, SUM(entree) AS entree, SUM(sortie) AS sortie FROM (") +
           parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") u GROUP BY jour");
}

// The client deposits of the period per mode.
QString sqlVersements() {
    return QStringLiteral(
               "SELECT COALESCE(v.mode_paiement, 'especes') AS mode, COUNT(*) AS nb, "
               "COALESCE(SUM(v.montant), 0) AS montant FROM versements_client v WHERE ") +
           periode("v") + QStringLiteral(" GROUP BY COALESCE(v.mode_paiement, 'especes')");
}

// What the reads of one period share.
class Periode {
public:
    // `avecPrecedent`: the documents' pass also sums the period of the same length just before.
    Periode(DatabaseService& db, const QDate& debut, const QDate& fin, bool avecPrecedent)
        : db_(db), debut_(debut), fin_(fin), p_(bornes(debut, fin)), pFolios_(p_) {
        pFolios_.insert(QStringLiteral("precedent"),
                        (avecPrecedent ? StatistiquesService::debutPrecedent(debut, fin) : debut).toString(kJour));
    }

    const QDate& debut() const { return debut_; }
    const QDate& fin() const { return fin_; }
    const SqlParams& params() const { return p_; }

    // These passes start now on `voie`, beside the ones read here.
    void devancerPaiements(const Voie& voie) { paiements_.devancer(sur(voie, lirePaiements)); }
    void devancerProduits(const Voie& voie) { produits_.devancer(sur(voie, lireProduits)); }

    const FoliosPeriode& folios() {
        return folios_.valeur([&] { return lireFolios(db_.executeur(), pFolios_); });
    }
    const PaiementsPeriode& paiements() {
        return paiements_.valeur([&] { return lirePaiements(db_.executeur(), p_); });
    }
    const ProduitsPeriode& produits() {
        return produits_.valeur([&] { return lireProduits(db_.executeur(), p_); });
    }
    const DbResultat& mouvements() {
        return mouvements_.valeur([&] { return db_.query(sqlMouvements(), p_); });
    }
    const DbResultat& autres() {
        return autres_.valeur([&] { return db_.query(sqlAutres(), p_); });
    }
    const DbResultat& versements() {
        return versements_.valeur([&] { return db_.query(sqlVersements(), p_); });
    }

private:
    template <class T>
    std::function<T()> sur(const Voie& voie, T (*lire)(SqlExecuteur&, const SqlParams&)) const {
        return [voie, lire, p = p_] {
            T t;
            voie([&](SqlExecuteur& x) { t = lire(x, p); });
            return t;
        };
    }

    DatabaseService& db_;
    QDate debut_, fin_;
    SqlParams p_, pFolios_;
    Passe<FoliosPeriode> folios_;
    Passe<PaiementsPeriode> paiements_;
    Passe<ProduitsPeriode> produits_;
    Passe<DbResultat> mouvements_, autres_, versements_;
};

}  // namespace

QString StatistiquesService::_dNext(const QDate& fin) { return fin.addDays(1).toString(kJour); }

QDate StatistiquesService::debutPrecedent(const QDate& debut, const QDate& fin) {
    return debut.addDays(-(debut.daysTo(fin) + 1));
}

QHash<QString, Montant> StatistiquesService::_mapParJour(const DbResultat& r, const QString& colonne) {
    QHash<QString, Montant> m;
    for (const DbLigne& l : r.lignes) m[l.texte(QStringLiteral("jour"))] += l.montant(colonne);
    return m;
}

QString StatistiquesService::normaliserMode(const std::optional<QString>& mode) {
    if (!mode || *mode == u"cash") return QStringLiteral("especes");
    if (*mode == u"mobile_money") return QStringLiteral("mobile");
    return *mode;
}

namespace {

StatKpis kpisDe(Periode& per) {
    StatKpis k;
    const FoliosPeriode& folios = per.folios();
    for (const JourFolios& j : folios.jours) {
        k.caTtc += j.ca;
        k.nbVentes += j.nb;
        k.versCompte += j.versCompte;
    }
    k.caTtcPrecedent = folios.precedent.ca;
    k.nbVentesPrecedent = folios.precedent.nb;
    k.encaisse = per.paiements().total;

    const DbLigne d = premiere(per.autres());
    k.retours = d.montant(QStringLiteral("retours"));
    k.depensesCaisse = d.montant(QStringLiteral("dep_caisse"));
    k.depensesComptables = d.montant(QStringLiteral("dep_comptables"));
    k.versementsClients = d.montant(QStringLiteral("versements"));
    k.avoirsCrees = d.montant(QStringLiteral("avoirs_crees"));
    k.avoirsPayes = d.montant(QStringLiteral("avoirs_payes"));
    k.creancesActuelles = d.montant(QStringLiteral("creances"));
    k.depensesPersonnel = d.montant(QStringLiteral("personnel"));
    k.complementsEchanges = d.montant(QStringLiteral("complements"));
    k.remboursementsEchanges = d.montant(QStringLiteral("remboursements"));
    k.ecartGeneral = d.montant(QStringLiteral("ecart"));
    k.consignationsEnCours = d.montant(QStringLiteral("consignations"));
    k.avoirsEnCours = d.montant(QStringLiteral("avoirs_en_cours"));
    k.beneficeVentes = per.produits().benefice;
    k.beneficeNet = k.beneficeVentes - k.depensesCaisse - k.depensesComptables - k.depensesPersonnel;
    return k;
}

QList<StatModePaiement> modesDe(Periode& per) {
    // Each stored payment mode, the credit still owed and each deposit mode, largest first, then
    // merged under the names the statistics use.
    QList<StatModePaiement> lignes = per.paiements().parMode;
    StatModePaiement credit{QStringLiteral("credit"), {}, 0};
    for (const JourFolios& j : per.folios().jours) {
        credit.montant += j.credit;
        credit.nb += j.nbCredit;
    }
    lignes.append(credit);
    const DbResultat& v = per.versements();
    for (const DbLigne& l : v.lignes)
        lignes.append(
            {l.texte(QStringLiteral("mode")), l.montant(QStringLiteral("montant")), l.entier(QStringLiteral("nb"))});
    auto parMontant = [](const StatModePaiement& a, const StatModePaiement& b) { return a.montant > b.montant; };
    std::stable_sort(lignes.begin(), lignes.end(), parMontant);
    QList<StatModePaiement> modes;
    for (const StatModePaiement& l : lignes) {
        const QString mode = StatistiquesService::normaliserMode(l.mode);
        auto it = std::find_if(modes.begin(), modes.end(), [&](const StatModePaiement& m) { return m.mode == mode; });
        if (it == modes.end()) it = modes.insert(modes.end(), StatModePaiement{mode, {}, 0});
        it->montant += l.montant;
        it->nb += l.nb;
    }
    std::stable_sort(modes.begin(), modes.end(), parMontant);
    return modes;
}

QList<StatProduit> produitsDe(Periode& per) {
    QList<ProduitVendu> vendus = per.produits().produits;
    const qsizetype n = std::min<qsizetype>(10, vendus.size());
    std::partial_sort(vendus.begin(), vendus.begin() + n, vendus.end(),
                      [](const ProduitVendu& a, const ProduitVendu& b) {
                          return a.produit.caTtc != b.produit.caTtc ? a.produit.caTtc > b.produit.caTtc : a.id < b.id;
                      });
    QList<StatProduit> produits;
    produits.reserve(n);
    for (qsizetype i = 0; i < n; ++i) produits.append(vendus.at(i).produit);
    return produits;
}

QList<StatCaveJour> joursDe(Periode& per) {
    const DbResultat& mouvements = per.mouvements();
    const QMap<QString, JourFolios>& folios = per.folios().jours;
    const QHash<QString, Montant>& paye = per.paiements().parJour;

    // Money in: the day's payments, what went on account and the rest.
    QHash<QString, Montant> in = StatistiquesService::_mapParJour(mouvements, QStringLiteral("entree"));
    for (auto it = folios.cbegin(); it != folios.cend(); ++it) in[it.key()] += it.value().versCompte;
    for (auto it = paye.cbegin(); it != paye.cend(); ++it) in[it.key()] += it.value();
    const QHash<QString, Montant> out = StatistiquesService::_mapParJour(mouvements, QStringLiteral("sortie"));
    QMap<QString, bool> jours;  // sorted as text, which is date order
    for (auto it = folios.cbegin(); it != folios.cend(); ++it) jours.insert(it.key(), true);
    for (auto it = in.cbegin(); it != in.cend(); ++it) jours.insert(it.key(), true);
    for (auto it = out.cbegin(); it != out.cend(); ++it) jours.insert(it.key(), true);
    QList<StatCaveJour> rangs;
    rangs.reserve(jours.size());
    for (auto it = jours.cbegin(); it != jours.cend(); ++it) {
        const QString& j = it.key();
        QDate d = datesstockage::lireJour(j);
        if (!d.isValid()) d = per.debut();
        const JourFolios f = folios.value(j);
        rangs.append({d, f.nb, f.ca, paye.value(j), in.value(j), out.value(j)});
    }
    return rangs;
}

}  // namespace

// The service's connections of its own. Each serves one read at a time; a read that finds them all
// held, or that cannot open one, runs on the shared connection.
struct StatistiquesService::Lien {
    explicit Lien(DatabaseService& d) : db(d) {}

    void mener(const Travail& travail) {
        for (Connexion& c : connexions) {
            std::unique_lock garde(c.mutex, std::try_to_lock);
            if (garde.owns_lock() && c.ouverte(db)) {
                travail(c);
                return;
            }
        }
        travail(db.executeur());
    }

private:
    struct Connexion final : SqlExecuteur {
        DbResultat executer(const QString& sql, const SqlParams& params) override {
            try {
                return lien->executer(sql, params, DatabaseService::kDelaiRequeteMs);
            } catch (const DbErreur& e) {
                // A broken or timed-out link is opened anew by the next read.
                if (e.genre() != DbErreur::Genre::refusee && e.genre() != DbErreur::Genre::parametres) lien.reset();
                throw;
            }
        }
        // Under the mutex. Opened again when the server closed it; never while the shared
        // connection is down, whose read then reports the failure.
        bool ouverte(DatabaseService& db) {
            if (lien && !lien->lienFerme()) return true;
            lien.reset();
            if (!db.estConnecte()) return false;
            try {
                lien = db.nouvelleConnexionDediee();
                return true;
            } catch (const std::exception& e) {
                journal::erreur("StatistiquesService.connexionDediee", e);
                return false;
            }
        }

        std::mutex mutex;
        std::unique_ptr<MysqlConnexion> lien;
    };

    DatabaseService& db;
    // The lines' pass and the payments' one.
    std::array<Connexion, 2> connexions;
};

StatistiquesService::StatistiquesService(DatabaseService& db) : db_(db), lien_(std::make_shared<Lien>(db)) {}

namespace {
const StatistiquesService::Lecture& lueEntiere(const StatistiquesService::Lecture& l) {
    if (l.erreur) std::rethrow_exception(l.erreur);
    return l;
}
}  // namespace

StatKpis StatistiquesService::getKpis(const QDate& debut, const QDate& fin) {
    return lueEntiere(lire(debut, fin, Kpis)).kpis;
}

QList<StatModePaiement> StatistiquesService::getModesPaiement(const QDate& debut, const QDate& fin) {
    return lueEntiere(lire(debut, fin, Modes)).modes;
}

QList<StatProduit> StatistiquesService::getTopProduits(const QDate& debut, const QDate& fin) {
    return lueEntiere(lire(debut, fin, Produits)).produits;
}

QList<StatCaveJour> StatistiquesService::getVentesParJour(const QDate& debut, const QDate& fin) {
    return lueEntiere(lire(debut, fin, Jours)).jours;
}

StatistiquesService::Lecture StatistiquesService::lire(const QDate& debut, const QDate& fin, unsigned figures) {
    Periode per(db_, debut, fin, figures & Kpis);
    // The lines and the payments, the two biggest reads, go to the service's own connections, beside
    // the documents' pass and the small reads.
    const Voie voie = [lien = lien_](const Travail& travail) { lien->mener(travail); };
    if (figures & (Kpis | Produits)) per.devancerProduits(voie);
    if (figures & (Jours | Kpis | Modes)) per.devancerPaiements(voie);
    // Meanwhile the documents' pass and the small reads run here, before anything waits on the reads
    // started ahead. A failure stays in its pass, thrown again (and logged) by each figure that needs it.
    auto lireIci = [](auto&& lecture) {
        try {
            lecture();
        } catch (const std::exception& e) {
            journal::erreur("StatistiquesService.lire", e);
        }
    };
    if (figures & (Jours | Kpis | Modes)) lireIci([&] { per.folios(); });
    if (figures & Jours) lireIci([&] { per.mouvements(); });
    if (figures & Kpis) lireIci([&] { per.autres(); });
    if (figures & Modes) lireIci([&] { per.versements(); });
    Lecture l;
    // Each figure is kept whole or left empty and named among the failed ones.
    auto figure = [&](Figure f, const char* operation, auto&& lecture) {
        if (!(figures & f)) return;
        try {
            lecture();
        } catch (const std::exception& e) {
            journal::erreur(operation, e);
            l.echecs |= f;
            if (!l.erreur) l.erreur = std::current_exception();
        }
    };
    figure(Jours, "StatistiquesService.getVentesParJour", [&] { l.jours = joursDe(per); });
    figure(Kpis, "StatistiquesService.getKpis", [&] { l.kpis = kpisDe(per); });
    figure(Modes, "StatistiquesService.getModesPaiement", [&] { l.modes = modesDe(per); });
    figure(Produits, "StatistiquesService.getTopProduits", [&] { l.produits = produitsDe(per); });
    return l;
}
