#include "services/statistiques/statistiques_service.h"

#include "platform/dates_stockage.h"
#include "platform/executeur.h"
#include "platform/journal.h"
#include "platform/mysql_connexion.h"
#include "services/commun/database_service.h"

#include <QMap>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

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

// A read's value, or the failure thrown again to each figure that needs it.
template <class T>
struct Part {
    std::optional<T> valeur;
    std::exception_ptr erreur;

    const T& lue() const {
        if (erreur) std::rethrow_exception(erreur);
        return *valeur;
    }
};

// One small read of the shared connection, run at most once for every figure of a call that needs it.
template <class T>
class Passe {
public:
    template <class F>
    const T& valeur(F&& lire) {
        if (!part_.valeur && !part_.erreur) {
            try {
                part_.valeur.emplace(lire());
            } catch (...) {
                part_.erreur = std::current_exception();
            }
        }
        return part_.lue();
    }

private:
    Part<T> part_;
};

// A statement of a read connection of the post, under the shared one's deadline; a failure that is
// not the server refusing the statement leaves the link to be closed rather than kept.
class LienLecture final : public SqlExecuteur {
public:
    explicit LienLecture(MysqlConnexion& c) : c_(c) {}
    DbResultat executer(const QString& sql, const SqlParams& params) override {
        try {
            return c_.executer(sql, params, DatabaseService::kDelaiRequeteMs);
        } catch (const DbErreur& e) {
            if (e.genre() != DbErreur::Genre::refusee && e.genre() != DbErreur::Genre::parametres) rompu_ = true;
            throw;
        }
    }
    bool rompu() const { return rompu_; }

private:
    MysqlConnexion& c_;
    bool rompu_ = false;
};

// The pieces of one call's big reads, taken in order by lanes on the post's read connections and by
// the caller on the shared one. Each piece keeps its own result or failure. A lane that the pool starts
// after the caller closed the work does nothing, so that a full pool never leaves the caller waiting on
// queued work; the caller waits only for the lanes that started.
class Chantier {
public:
    void ajouter(std::function<void(SqlExecuteur&)> piece) { pieces_.push_back(std::move(piece)); }
    qsizetype taille() const { return qsizetype(pieces_.size()); }

    // Takes pieces until none is left, or until the lane's link broke.
    void travailler(SqlExecuteur& x, const std::function<bool()>& utilisable = {}) {
        while (!utilisable || utilisable()) {
            const size_t i = suivant_++;
            if (i >= pieces_.size()) return;
            pieces_[i](x);
        }
    }
    bool resteATravailler() const { return suivant_ < pieces_.size(); }

    // A lane: false once the caller closed the work.
    bool entrer() {
        std::lock_guard l(mutex_);
        if (ferme_) return false;
        ++voies_;
        return true;
    }
    void sortir() {
        std::lock_guard l(mutex_);
        --voies_;
        fini_.notify_all();
    }
    void fermer() {
        std::unique_lock l(mutex_);
        ferme_ = true;
        fini_.wait(l, [&] { return voies_ == 0; });
    }

private:
    std::vector<std::function<void(SqlExecuteur&)>> pieces_;
    std::atomic<size_t> suivant_{0};
    std::mutex mutex_;
    std::condition_variable fini_;
    bool ferme_ = false;
    int voies_ = 0;
};

// A lane: one read connection of the post, taken for the pieces it runs and given back after.
void mener(const std::shared_ptr<Chantier>& chantier, DatabaseService* db) {
    if (!chantier->entrer()) return;
    const auto sortie = qScopeGuard([&] { chantier->sortir(); });
    if (!chantier->resteATravailler()) return;
    std::unique_ptr<MysqlConnexion> c;
    try {
        c = db->prendreConnexionLecture();
    } catch (const std::exception& e) {
        journal::erreur("StatistiquesService.connexionDediee", e);
    }
    if (!c) return;
    LienLecture lien(*c);
    chantier->travailler(lien, [&] { return !lien.rompu(); });
    if (!lien.rompu()) db->rendreConnexionLecture(std::move(c));
}

// The period's sale documents (not cancelled) of one day.
struct JourFolios {
    qint64 nb = 0;  // orders
    Montant ca, versCompte, credit;
    qint64 nbCredit = 0;

    void ajouter(const JourFolios& o) {
        nb += o.nb;
        ca += o.ca;
        versCompte += o.versCompte;
        credit += o.credit;
        nbCredit += o.nbCredit;
    }
};
// Per day, and the orders of the period just before when asked.
struct FoliosPeriode {
    QMap<QString, JourFolios> jours;
    JourFolios precedent;

    void ajouter(const FoliosPeriode& o) {
        for (auto it = o.jours.cbegin(); it != o.jours.cend(); ++it) jours[it.key()].ajouter(it.value());
        precedent.ajouter(o.precedent);
    }
};

// The payments of the period's documents: per day, per stored mode as the server groups them, and
// in all.
struct PaiementsPeriode {
    QHash<QString, Montant> parJour;
    QList<StatModePaiement> parMode;
    Montant total;

    // A document's payments all fall in the slice of its day, so each mode's count of documents adds
    // up. The modes stay in the server's order: its collation, case aside, for the stored words.
    void ajouter(const PaiementsPeriode& o) {
        for (auto it = o.parJour.cbegin(); it != o.parJour.cend(); ++it) parJour[it.key()] += it.value();
        total += o.total;
        for (const StatModePaiement& m : o.parMode) {
            auto it = std::find_if(parMode.begin(), parMode.end(), [&](const StatModePaiement& p) {
                return p.mode.compare(m.mode, Qt::CaseInsensitive) == 0;
            });
            if (it == parMode.end()) {
                parMode.append(m);
                continue;
            }
            it->montant += m.montant;
            it->nb += m.nb;
        }
        std::stable_sort(parMode.begin(), parMode.end(), [](const StatModePaiement& a, const StatModePaiement& b) {
            return a.mode.toUpper() < b.mode.toUpper();
        });
    }
};

struct ProduitVendu {
    qint64 id = 0;
    StatProduit produit;
    Montant prixAchat;  // today's
};
struct ProduitsPeriode {
    QList<ProduitVendu> produits;

    void ajouter(const ProduitsPeriode& o) {
        QHash<qint64, qsizetype> rang;
        for (qsizetype i = 0; i < produits.size(); ++i) rang.insert(produits.at(i).id, i);
        for (const ProduitVendu& p : o.produits) {
            const auto it = rang.constFind(p.id);
            if (it == rang.cend()) {
                produits.append(p);
                continue;
            }
            StatProduit& s = produits[*it].produit;
            s.qteVendue += p.produit.qteVendue;
            s.caTtc += p.produit.caTtc;
        }
    }
    // The margin of every line at today's purchase prices, summed exactly and rounded once to the
    // hundredth, half away from zero, as the server rounds a decimal.
    Montant benefice() const {
        __int128 centMilliemes = 0;
        for (const ProduitVendu& p : produits)
            centMilliemes += __int128(p.produit.caTtc.enCentimes()) * 1000 -
                             __int128(p.prixAchat.enCentimes()) * p.produit.qteVendue.enMilliemes();
        const bool negatif = centMilliemes < 0;
        const __int128 a = negatif ? -centMilliemes : centMilliemes;
        const auto centimes = qint64((a + 500) / 1000);
        return Montant::centimes(negatif ? -centimes : centimes);
    }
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

// One pass over the lines, per product, with the product's purchase price of today.
ProduitsPeriode lireProduits(SqlExecuteur& x, const SqlParams& p) {
    const DbResultat r =
        x.executer(QStringLiteral("SELECT t.id, MIN(t.nom) AS nom, MIN(COALESCE(t.categorie, '')) AS categorie, "
                                  "SUM(s.qte) AS qte, SUM(s.ca) AS ca, MIN(t.prix_achat) AS prix_achat FROM (") +
                       kLignesParProduit + QStringLiteral(") s JOIN tarifs t ON t.id = s.boisson_id GROUP BY t.id"),
                   p);
    ProduitsPeriode pp;
    pp.produits.reserve(r.lignes.size());
    for (const DbLigne& l : r.lignes)
        pp.produits.append({l.entier(QStringLiteral("id")),
                            {l.texte(QStringLiteral("nom")), l.texte(QStringLiteral("categorie")),
                             l.quantite(QStringLiteral("qte")), l.montant(QStringLiteral("ca"))},
                            l.montant(QStringLiteral("prix_achat"))});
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

// What the reads of one period share: its big passes, each cut into slices of whole days read side by
// side, and its small reads on the shared connection.
class Periode {
public:
    Periode(DatabaseService& db, const QDate& debut, const QDate& fin) : db_(db), debut_(debut), fin_(fin) {}

    const QDate& debut() const { return debut_; }
    const QDate& fin() const { return fin_; }

    // Each slice of the passes asked for becomes a piece of `chantier`, the biggest passes first;
    // `precedent`: the orders of the period of the same length just before, in slices of their own.
    void planifier(Chantier& chantier, bool folios, bool precedent, bool paiements, bool produits) {
        const QList<std::pair<QDate, QDate>> tranches = decouper(debut_, fin_);
        if (produits) prevoir(chantier, produits_, tranches, lireProduits);
        if (paiements) prevoir(chantier, paiements_, tranches, lirePaiements);
        if (folios) prevoir(chantier, folios_, tranches, lireFolios);
        if (!precedent) return;
        // Every document from there to :debut falls in the previous period's group.
        const QString d = debut_.toString(kJour);
        for (const auto& [du, au] : decouper(StatistiquesService::debutPrecedent(debut_, fin_), debut_.addDays(-1))) {
            const SqlParams p = {{QStringLiteral("precedent"), du.toString(kJour)},
                                 {QStringLiteral("debut"), d},
                                 {QStringLiteral("fin"), StatistiquesService::_dNext(au)}};
            folios_.emplace_back();
            ajouterPiece(chantier, folios_.back(), p, lireFolios);
        }
    }

    // Once every piece has run: each pass is its slices joined, or the first failure among them.
    const FoliosPeriode& folios() { return joint(folios_, foliosJoints_); }
    const PaiementsPeriode& paiements() { return joint(paiements_, paiementsJoints_); }
    const ProduitsPeriode& produits() { return joint(produits_, produitsJoints_); }

    const DbResultat& mouvements() {
        return mouvements_.valeur([&] { return db_.query(sqlMouvements(), bornes(debut_, fin_)); });
    }
    const DbResultat& autres() {
        return autres_.valeur([&] { return db_.query(sqlAutres(), bornes(debut_, fin_)); });
    }
    const DbResultat& versements() {
        return versements_.valeur([&] { return db_.query(sqlVersements(), bornes(debut_, fin_)); });
    }

private:
    // Whole days, about a month each (at most a year's twelve), so that the lanes end together.
    static QList<std::pair<QDate, QDate>> decouper(const QDate& debut, const QDate& fin) {
        const qint64 jours = debut.daysTo(fin) + 1;
        if (jours <= 1) return {{debut, fin}};
        const qint64 n = std::clamp<qint64>((jours + 30) / 31, 1, kTranchesMax);
        QList<std::pair<QDate, QDate>> tranches;
        for (qint64 i = 0; i < n; ++i)
            tranches.append({debut.addDays(jours * i / n), debut.addDays(jours * (i + 1) / n - 1)});
        return tranches;
    }
    static constexpr qint64 kTranchesMax = 12;

    // The pieces write into their parts, which must not move: all of them are made before any runs.
    template <class T>
    static void prevoir(Chantier& chantier, std::deque<Part<T>>& parts, const QList<std::pair<QDate, QDate>>& tranches,
                        T (*lire)(SqlExecuteur&, const SqlParams&)) {
        for (const auto& [du, au] : tranches) {
            SqlParams p = bornes(du, au);
            p.insert(QStringLiteral("precedent"), du.toString(kJour));
            parts.emplace_back();
            ajouterPiece(chantier, parts.back(), p, lire);
        }
    }
    template <class T>
    static void ajouterPiece(Chantier& chantier, Part<T>& part, const SqlParams& p,
                             T (*lire)(SqlExecuteur&, const SqlParams&)) {
        chantier.ajouter([&part, p, lire](SqlExecuteur& x) {
            try {
                part.valeur.emplace(lire(x, p));
            } catch (const std::exception& e) {
                journal::erreur("StatistiquesService.lire", e);
                part.erreur = std::current_exception();
            } catch (...) {
                part.erreur = std::current_exception();
            }
        });
    }
    template <class T>
    static const T& joint(const std::deque<Part<T>>& tranches, Part<T>& joints) {
        if (!joints.valeur && !joints.erreur) {
            T tout;
            for (const Part<T>& t : tranches) {
                if (t.erreur) {
                    joints.erreur = t.erreur;
                    break;
                }
                tout.ajouter(*t.valeur);
            }
            if (!joints.erreur) joints.valeur.emplace(std::move(tout));
        }
        return joints.lue();
    }

    DatabaseService& db_;
    QDate debut_, fin_;
    std::deque<Part<FoliosPeriode>> folios_;
    std::deque<Part<PaiementsPeriode>> paiements_;
    std::deque<Part<ProduitsPeriode>> produits_;
    Part<FoliosPeriode> foliosJoints_;
    Part<PaiementsPeriode> paiementsJoints_;
    Part<ProduitsPeriode> produitsJoints_;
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
    k.beneficeVentes = per.produits().benefice();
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

StatistiquesService::StatistiquesService(DatabaseService& db) : db_(db) {}

void StatistiquesService::preparer() { db_.preparerConnexionsLecture(); }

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
    Periode per(db_, debut, fin);
    const auto chantier = std::make_shared<Chantier>();
    const bool documents = figures & (Jours | Kpis | Modes);
    per.planifier(*chantier, documents, figures & Kpis, documents, figures & (Kpis | Produits));
    // The slices of the lines, the payments and the documents go to the post's read connections, one
    // lane each, beside the small reads here.
    const qsizetype voies = std::min<qsizetype>(DatabaseService::kConnexionsLecture, chantier->taille());
    for (qsizetype i = 0; i < voies; ++i)
        executeur::lancer("StatistiquesService.lire", [chantier, db = &db_] { mener(chantier, db); });
    // A failure stays in its pass, thrown again (and logged) by each figure that needs it.
    auto lireIci = [](auto&& lecture) {
        try {
            lecture();
        } catch (const std::exception& e) {
            journal::erreur("StatistiquesService.lire", e);
        }
    };
    if (figures & Jours) lireIci([&] { per.mouvements(); });
    if (figures & Kpis) lireIci([&] { per.autres(); });
    if (figures & Modes) lireIci([&] { per.versements(); });
    // Then this thread takes the slices left, on the shared connection: with no read connection to
    // be had, or the pool full, it reads them all.
    chantier->travailler(db_.executeur());
    chantier->fermer();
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
