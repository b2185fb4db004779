#include "services/caisse/ecriture_caisse.h"

#include "models/lecture_ligne.h"

namespace {

// The refusal the gate's reads give inside a block.
constexpr char kRefusGarde[] = "caisse_verrouillee";

// The register's row in share mode: while a closing holds it, the write waits, and it reads the lock
// as that closing committed it.
const QString kLigneCaisse = QStringLiteral("SELECT (%1) %2 FROM caisses c WHERE c.id = :id LOCK IN SHARE MODE");
// The register's latest active closing against the server's now: 1 when it was stored this very second
// (a row stamped now would tie with it), 2 when it lies ahead of now (the server's clock stepped back: a
// row stamped now would fall before it, counted by no session), nothing when it is behind. Read with a
// lock too: a plain read here would fix the transaction's snapshot before the rows it locks next. A
// statement of its own, after the register's row: its NOW() is taken once the closing it waited for is
// committed.
const QString kArretNonDepasse = QStringLiteral(
    "SELECT MAX(IF(a.created_at > NOW(), 2, 1)) %1 FROM caisses_arrets a WHERE a.caisse_id = :id "
    "AND COALESCE(a.statut, 'actif') <> 'annule' AND a.created_at >= NOW() LOCK IN SHARE MODE");
constexpr char kRefusHorloge[] = "horloge_serveur_en_retard";

SqlParams parametresCaisse(qint64 caisseId) { return {{QStringLiteral("id"), caisseId}}; }

}  // namespace

namespace caisse {

const QString& conditionEnCloture() {
    static const QString kCondition =
        QStringLiteral("c.verrouillee_par IS NOT NULL AND c.verrouillee_depuis >= NOW() - INTERVAL 30 MINUTE");
    return kCondition;
}

QString texteVerrou(QString nom) {
    nom = nom.trimmed();
    if (nom.isEmpty()) nom = QStringLiteral("un autre utilisateur");
    return QStringLiteral("Cette caisse est en cours de clôture par %1, veuillez patienter.").arg(nom);
}

QString texteHorlogeEnRetard(const QDateTime& dernierArret) {
    const QString quand =
        dernierArret.isValid()
            ? QStringLiteral(" (%1)").arg(dernierArret.toString(QStringLiteral("dd/MM/yyyy à HH:mm:ss")))
            : QString();
    return QStringLiteral(
               "L'horloge du serveur est en retard sur le dernier arrêt de caisse%1 : rien ne peut être enregistré sur "
               "cette caisse avant cette heure. Faites remettre le serveur à l'heure, puis réessayez.")
        .arg(quand);
}

void garder(SqlExecuteur& c, std::optional<qint64> caisseId, std::optional<qint64> titulaire) {
    if (!caisseId) return;
    const SqlParams p = parametresCaisse(*caisseId);
    const DbResultat verrou = c.executer(
        kLigneCaisse.arg(conditionEnCloture(), QStringLiteral("AS en_cloture, c.verrouillee_par AS titulaire")), p);
    if (verrou.vide()) return;
    const DbLigne& ligne = verrou.lignes.first();
    const bool enCloture = ligne.texte(QStringLiteral("en_cloture")) == QLatin1String("1") &&
                           !(titulaire && !ligne.estNull(QStringLiteral("titulaire")) &&
                             ligne.entier(QStringLiteral("titulaire")) == *titulaire);
    if (!enCloture) {
        const QString arret =
            c.executer(kArretNonDepasse.arg(QStringLiteral("AS n")), p).lignes.value(0).texte(QStringLiteral("n"));
        if (arret == QLatin1String("2"))
            throw CaisseVerrouilleeException(
                texteHorlogeEnRetard(CaisseLecture::dernierArret(c, *caisseId).value_or(QDateTime())));
        if (arret != QLatin1String("1")) return;
    }
    const DbResultat nom = enCloture
                               ? c.executer(QStringLiteral("SELECT u.nom FROM caisses c JOIN utilisateurs u ON u.id = "
                                                           "c.verrouillee_par WHERE c.id = :id"),
                                            p)
                               : DbResultat{};
    throw CaisseVerrouilleeException(
        texteVerrou(nom.vide() ? QString() : nom.lignes.first().texte(QStringLiteral("nom"))));
}

DbResultat ecrireBloc(DatabaseService& db, std::optional<qint64> caisseId,
                      const std::function<void(BlocSql&)>& remplir) {
    BlocSql b;
    if (caisseId) {
        const SqlParams p = parametresCaisse(*caisseId);
        const IdBloc enCloture = b.lireNombre(QStringLiteral("caisse_en_cloture"),
                                              kLigneCaisse.arg(conditionEnCloture(), QStringLiteral("INTO %1")), p);
        b.refuserSi(QStringLiteral("%1 = 1").arg(enCloture.sql()), QString::fromLatin1(kRefusGarde));
        const IdBloc arrete =
            b.lireNombre(QStringLiteral("caisse_arretee"), kArretNonDepasse.arg(QStringLiteral("INTO %1")), p);
        b.refuserSi(QStringLiteral("%1 = 2").arg(arrete.sql()), QString::fromLatin1(kRefusHorloge));
        b.refuserSi(QStringLiteral("%1 = 1").arg(arrete.sql()), QString::fromLatin1(kRefusGarde));
    }
    remplir(b);
    try {
        return db.transactionBloc(b);
    } catch (const RefusBloc& refus) {
        // Rolled back: the closing ahead, or the holder, is read now (nobody once the closing is done).
        if (refus.refus() == QLatin1String(kRefusHorloge))
            throw CaisseVerrouilleeException(
                texteHorlogeEnRetard(CaisseLecture::dernierArret(db.executeur(), *caisseId).value_or(QDateTime())));
        if (refus.refus() != QLatin1String(kRefusGarde)) throw;
        throw CaisseVerrouilleeException(
            CaisseLecture(db).caisseVerrouilleeMessage(caisseId).value_or(texteVerrou(QString())));
    }
}

const QStringList& tablesDesSessions() {
    static const QStringList kTables = {
        QStringLiteral("caisses"),
        QStringLiteral("caisses_arrets"),
        QStringLiteral("folios"),
        QStringLiteral("paiements"),
        QStringLiteral("versements_client"),
        QStringLiteral("avoirs"),
        QStringLiteral("avoirs_paiements"),
        QStringLiteral("retour_produit"),
        QStringLiteral("depenses"),
        QStringLiteral("avances_salaire"),
        QStringLiteral("remboursements_avance"),
        QStringLiteral("salaires_paiements"),
        QStringLiteral("echanges_produits"),
        QStringLiteral("echanges_produits_reglements"),
        QStringLiteral("echanges_produits_remboursements"),
        QStringLiteral("avoirs_boissons_echanges"),
        QStringLiteral("avoirs_boissons_echange_reglements"),
        QStringLiteral("avoirs_boissons_echange_remboursements"),
        QStringLiteral("corrections_stock"),
    };
    return kTables;
}

std::optional<CaisseEnCloture> verrouillerCaisses(SqlExecuteur& c) {
    const DbResultat r = c.executer(QStringLiteral("SELECT c.id, c.nom, (%1) AS en_cloture FROM caisses c ORDER BY "
                                                   "c.id FOR UPDATE")
                                        .arg(conditionEnCloture()));
    for (const DbLigne& l : r.lignes) {
        if (l.texte(QStringLiteral("en_cloture")) != QLatin1String("1")) continue;
        const DbResultat nom = c.executer(
            QStringLiteral(
                "SELECT u.nom FROM caisses c JOIN utilisateurs u ON u.id = c.verrouillee_par WHERE c.id = :id"),
            parametresCaisse(l.entier(QStringLiteral("id"))));
        QString par = nom.vide() ? QString() : nom.lignes.first().texte(QStringLiteral("nom")).trimmed();
        if (par.isEmpty()) par = QStringLiteral("un autre utilisateur");
        return CaisseEnCloture{l.texte(QStringLiteral("nom")), par};
    }
    return std::nullopt;
}

QDateTime maintenantServeur(SqlExecuteur& c) {
    const DbResultat r = c.executer(QStringLiteral("SELECT NOW() AS maintenant"));
    const auto t = r.vide() ? std::nullopt : lecture::dateHeure(r.lignes.first(), {"maintenant"});
    if (!t) throw ErreurMetier(QStringLiteral("L'heure du serveur n'a pas pu être lue."));
    return *t;
}

}  // namespace caisse
