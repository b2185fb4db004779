#include "services/caisse/ecriture_caisse.h"

#include "models/lecture_ligne.h"

namespace {

// The refusal the gate's reads give inside a block.
constexpr char kRefusGarde[] = "caisse_verrouillee";

// The register's row in share mode: while a closing holds it, the write waits, and it reads the lock
// as that closing committed it.
const QString kLigneCaisse = QStringLiteral("SELECT (%1) %2 FROM caisses c WHERE c.id = :id LOCK IN SHARE MODE");
// An active closing of the register stored this very second: a row stamped now would tie with it. Read
// with a lock too: a plain read here would fix the transaction's snapshot before the rows it locks next.
// A statement of its own, after the register's row: its NOW() is taken once the closing it waited for
// is committed.
const QString kArretDeLaSeconde = QStringLiteral(
    "SELECT COUNT(*) %1 FROM caisses_arrets a WHERE a.caisse_id = :id AND COALESCE(a.statut, 'actif') <> 'annule' "
    "AND a.created_at = NOW() LOCK IN SHARE MODE");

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

void garder(SqlExecuteur& c, std::optional<qint64> caisseId) {
    if (!caisseId) return;
    const SqlParams p = parametresCaisse(*caisseId);
    const DbResultat verrou = c.executer(kLigneCaisse.arg(conditionEnCloture(), QStringLiteral("AS en_cloture")), p);
    if (verrou.vide()) return;
    const bool enCloture = verrou.lignes.first().texte(QStringLiteral("en_cloture")) == QLatin1String("1");
    if (!enCloture &&
        c.executer(kArretDeLaSeconde.arg(QStringLiteral("AS n")), p).lignes.value(0).texte(QStringLiteral("n")) ==
            QLatin1String("0"))
        return;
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
            b.lireNombre(QStringLiteral("caisse_arretee"), kArretDeLaSeconde.arg(QStringLiteral("INTO %1")), p);
        b.refuserSi(QStringLiteral("%1 > 0").arg(arrete.sql()), QString::fromLatin1(kRefusGarde));
    }
    remplir(b);
    try {
        return db.transactionBloc(b);
    } catch (const RefusBloc& refus) {
        if (refus.refus() != QLatin1String(kRefusGarde)) throw;
        // Rolled back: the holder is read now (nobody once the closing is done).
        throw CaisseVerrouilleeException(
            CaisseLecture(db).caisseVerrouilleeMessage(caisseId).value_or(texteVerrou(QString())));
    }
}

QDateTime maintenantServeur(SqlExecuteur& c) {
    const DbResultat r = c.executer(QStringLiteral("SELECT NOW() AS maintenant"));
    const auto t = r.vide() ? std::nullopt : lecture::dateHeure(r.lignes.first(), {"maintenant"});
    if (!t) throw ErreurMetier(QStringLiteral("L'heure du serveur n'a pas pu être lue."));
    return *t;
}

}  // namespace caisse
