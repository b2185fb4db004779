// The 19 phases of the legacy import and their lookups. Every statement runs on the run's connection,
// inside its transaction; a failing record becomes one error text of its phase and the next follows.

#include "core/utils/bornes_saisie.h"
#include "platform/bcrypt.h"
#include "platform/caracteres_controle.h"
#include "platform/installation.h"
#include "platform/journal.h"
#include "services/auth/regle_comptes.h"
#include "services/commun/droits_session.h"
#include "services/orvik/orvik_contexte.h"
#include "services/orvik/orvik_import_service.h"

#include <QJsonObject>
#include <QSet>

#include <cmath>

namespace {

// This text is both the mark written into imported rows and what the duplicate tests look for, but
// the SQL of those tests spells it out again as 'Import TOLVANE' or LIKE 'Import TOLVANE%'. Change
// it here alone and a later run no longer recognises the rows of an earlier one, so the constant
// and the literals have to move together.
const QString kMarqueOrvik = QStringLiteral("Import TOLVANE");

// A value that is not an object reads as an empty object, and an absent key gives an undefined
// value, so a malformed record looks like one with empty fields instead of throwing. The name goes
// through fromUtf8 because several keys carry accents, such as "Désignation" or "Qté_Boutique".
QJsonValue champOrvik(const QJsonValue& ligne, const char* nom) {
    return ligne.toObject().value(QString::fromUtf8(nom));
}
QString texteOrvik(const QJsonValue& ligne, const char* nom) {
    return OrvikImportService::_str(champOrvik(ligne, nom));
}
double nombreOrvik(const QJsonValue& ligne, const char* nom) {
    return OrvikImportService::_dbl(champOrvik(ligne, nom));
}
// An absent optional becomes a default-built SqlValeur. The sale import depends on this: it asks
// estNull() on the date's slot to decide whether the date column may be named in the INSERT at
// all.
SqlValeur ouNulOrvik(const std::optional<QString>& t) { return t ? SqlValeur(*t) : SqlValeur(); }

// Records grouped by an id, in the order of first appearance.
struct GroupesOrvik {
    // A QHash iterates in no defined order, so the ids are kept here as well. Phases that pair
    // heads with lines walk this list, which makes their rows, and so their generated ids, follow
    // the order of the file.
    QStringList ordre;
    QHash<QString, QList<QJsonValue>> parId;
    void ajouter(const QString& id, const QJsonValue& v) {
        // An id enters the order list just once, on its first record; later records join the
        // existing group. Records with ids 7, 9, 7 give the order 7, 9 and two records under 7.
        auto it = parId.find(id);
        if (it == parId.end()) {
            ordre << id;
            parId.insert(id, {v});
        } else {
            it->append(v);
        }
    }
};

// The flag decides what happens to records whose id is empty. Heads are grouped without them,
// since nothing could be matched to such a head. The lines of sales, withdrawals and orders are
// grouped with them, under the empty key, so sale and withdrawal lines without an id still count
// in the total and are still reached by the pass over orphan lines.
GroupesOrvik grouperOrvik(const QJsonArray& liste, const char* cle, bool garderVides) {
    GroupesOrvik g;
    for (const auto& v : liste) {
        const QString id = texteOrvik(v, cle);
        if (id.isEmpty() && !garderVides) continue;
        g.ajouter(id, v);
    }
    return g;
}

QString erreurOrvik(const std::exception& e) { return texteErreur(e); }

// Ids of a multi-row INSERT: consecutive from the first when the server hands them out in one block.
struct BlocIdsOrvik {
    // The default is the cautious one: if the server variables cannot be read as a row, the ids
    // are treated as not consecutive and the sales go in one at a time.
    bool consecutifs = false;
    qint64 pas = 1;
};

BlocIdsOrvik lireBlocIdsOrvik(MysqlConnexion& cx) {
    const DbResultat r =
        cx.executer(QStringLiteral("SELECT @@innodb_autoinc_lock_mode AS m, @@auto_increment_increment AS p"));
    BlocIdsOrvik b;
    if (!r.vide()) {
        // Mode 2 is InnoDB's interleaved mode, where the ids of one statement are not relied on
        // here as a single block. It is also the fallback for an unreadable value, so doubt leads
        // to single inserts and not to lines attached to the wrong sale.
        b.consecutifs = r.lignes.first().entier(QStringLiteral("m"), 2) != 2;
        // The step is kept at 1 or more, because a step of 0 would give all the sales of a batch
        // the same computed id. With an increment of 2 and a first id of 101, the sales of a batch
        // get 101, 103, 105.
        b.pas = std::max<qint64>(1, r.lignes.first().entier(QStringLiteral("p"), 1));
    }
    return b;
}

}  // namespace

// ------------------------------------------------------------------------------------------ lookups

bool OrvikImportService::_tableVide(Contexte& c, const QString& cible) {
    // The argument is pasted into the statement, since a table name cannot be a bound parameter;
    // the callers in this file pass fixed text. It may carry a WHERE clause, and "empty" then
    // means that no row meets the condition. Phases use this once, before their loop, to learn
    // whether duplicate tests are needed.
    return c.sql(QStringLiteral("SELECT 1 FROM ") + cible + QStringLiteral(" LIMIT 1")).vide();
}

// Absences are cached as well as hits, so a product that the database lacks costs one query even
// when a thousand lines name it. The other side of this is an order rule: a name looked up before
// its product is inserted stays unknown for as long as the cache lives, so the products have to be
// in place before the phases that refer to them.
std::optional<qint64> OrvikImportService::_produitIdParNom(Contexte& c, const QString& nom) {
    const auto it = _cacheProduits.constFind(nom);
    if (it != _cacheProduits.constEnd()) return *it;
    const DbResultat r = c.sql(QStringLiteral("SELECT id FROM tarifs WHERE nom = :nom LIMIT 1"), {{"nom", nom}});
    const std::optional<qint64> id = r.vide() ? std::nullopt : std::optional<qint64>(r.lignes.first().entier("id"));
    _cacheProduits.insert(nom, id);
    return id;
}

// This lookup never creates a client, and its cache can hold "no such client", which the cache of
// _obtenirOuCreerClient cannot express. The two caches are separate: an absence remembered here is
// not corrected when the other method later creates that client.
std::optional<qint64> OrvikImportService::_clientIdSiExiste(Contexte& c, const QString& nom) {
    const auto it = _cacheClientsExistants.constFind(nom);
    if (it != _cacheClientsExistants.constEnd()) return *it;
    const DbResultat r = c.sql(QStringLiteral("SELECT id FROM clients WHERE nom = :nom LIMIT 1"), {{"nom", nom}});
    const std::optional<qint64> id = r.vide() ? std::nullopt : std::optional<qint64>(r.lignes.first().entier("id"));
    _cacheClientsExistants.insert(nom, id);
    return id;
}

qint64 OrvikImportService::_obtenirOuCreerClient(Contexte& c, const QString& nom) {
    // The check stands before the cache and the query, so a name with a control character is
    // neither looked up nor stored. The exception is meant to be caught by the calling phase's
    // guard around the record, which turns it into one error text.
    if (const auto refus = bornes::refusControle(QStringLiteral("Nom du client"), nom)) throw ErreurMetier(*refus);
    const auto it = _cacheClients.constFind(nom);
    if (it != _cacheClients.constEnd()) return *it;
    const DbResultat r = c.sql(QStringLiteral("SELECT id FROM clients WHERE nom = :nom LIMIT 1"), {{"nom", nom}});
    // The INSERT gives just the name and the active flag, leaving the other columns to their
    // defaults. Its generated id goes into the cache, so later records of the same name reuse the
    // client instead of creating a second one.
    const qint64 id =
        r.vide()
            ? qint64(
                  c.sql(QStringLiteral("INSERT INTO clients (nom, actif) VALUES (:nom, 1)"), {{"nom", nom}}).dernierId)
            : r.lignes.first().entier("id");
    _cacheClients.insert(nom, id);
    return id;
}

qint64 OrvikImportService::_obtenirOuCreerFournisseur(Contexte& c, const QString& nom) {
    // phaseCommandesFournisseur walks its orders with its own loop and not through parcourirOrvik,
    // so for its supplier names this is the one place where control characters are refused.
    if (const auto refus = bornes::refusControle(QStringLiteral("Nom du fournisseur"), nom)) throw ErreurMetier(*refus);
    const auto it = _cacheFournisseurs.constFind(nom);
    if (it != _cacheFournisseurs.constEnd()) return *it;
    const DbResultat r = c.sql(QStringLiteral("SELECT id FROM fournisseurs WHERE nom = :nom LIMIT 1"), {{"nom", nom}});
    const qint64 id =
        r.vide()
            ? qint64(c.sql(QStringLiteral("INSERT INTO fournisseurs (nom, actif) VALUES (:nom, 1)"), {{"nom", nom}})
                         .dernierId)
            : r.lignes.first().entier("id");
    _cacheFournisseurs.insert(nom, id);
    return id;
}

std::optional<qint64> OrvikImportService::_caisseIdParNom(Contexte& c, const QString& nom) {
    // An empty name means no till was assigned, which is a normal case and needs no query. A name
    // that matches no till also yields nothing: tills are looked up here, never created, and the
    // account is then stored without one.
    if (nom.isEmpty()) return std::nullopt;
    const auto it = _cacheCaisses.constFind(nom);
    if (it != _cacheCaisses.constEnd()) return *it;
    const DbResultat r = c.sql(QStringLiteral("SELECT id FROM caisses WHERE nom = :nom LIMIT 1"), {{"nom", nom}});
    const std::optional<qint64> id = r.vide() ? std::nullopt : std::optional<qint64>(r.lignes.first().entier("id"));
    _cacheCaisses.insert(nom, id);
    return id;
}

// The wanted login is tried as it is, then with 2, 3 and so on behind it: if "awa" and "awa2" are
// taken, the answer is "awa3". A blank one starts from "utilisateur". The caller must insert the
// account before asking for the next login, because nothing reserves the answer; two calls in a
// row without an insert would return the same text.
QString OrvikImportService::_loginDisponible(Contexte& c, const QString& voulu) {
    QString base = voulu.trimmed();
    if (base.isEmpty()) base = QStringLiteral("utilisateur");
    for (int n = 1;; ++n) {
        const QString candidat = n == 1 ? base : base + QString::number(n);
        if (c.sql(QStringLiteral("SELECT 1 FROM utilisateurs WHERE login = :login LIMIT 1"), {{"login", candidat}})
                .vide())
            return candidat;
    }
}

// ------------------------------------------------------------------------------------------ master data

namespace {

// A name as the report shows it: its control characters as spaces.
QString lisible(QString t) {
    for (QChar& ch : t)
        if (controle::estControle(ch.unicode())) ch = QLatin1Char(' ');
    return t;
}

// The loop shared by the simple phases: progress, cancel, empty key, a key holding a control
// character refused, one guard per record.
// `traiter` answers true for inserted, false for ignored; a database error becomes "key : error".
template <class Cle, class Traiter>
ImportResult parcourirOrvik(auto& c, const QJsonArray& liste, Cle cle, Traiter traiter) {
    // The result belongs to this function and `traiter` can only answer true, answer false or
    // throw. A phase that has more to report, as phaseUtilisateurs does with its remarks, collects
    // it in a variable of its own and adds it after the loop.
    ImportResult r;
    const int total = int(liste.size());
    c.avancer(0, total);
    int faits = 0;
    for (const auto& v : liste) {
        // Cancelling ends the loop between two records, never inside one, and the counts gathered
        // so far are still returned. The rows already written stay in the run's transaction;
        // nothing is undone here.
        if (c.annule()) break;
        ++faits;
        const QString k = cle(v);
        if (k.isEmpty()) {
            ++r.ignores;
        } else if (const auto refus = bornes::refusControle(QStringLiteral("Nom"), k)) {
            // Never written: the receipt printer would take the character for a command.
            r.erreurs << lisible(k) + QStringLiteral(" : ") + *refus;
        } else {
            // The guard sits inside the loop, so an exception costs the record that raised it and
            // the loop goes on to the next one. Both database errors and the ErreurMetier thrown
            // by helpers such as hacherOrvik end up here.
            try {
                if (traiter(v, k))
                    ++r.inseres;
                else
                    ++r.ignores;
            } catch (const std::exception& e) {
                journal::erreur("OrvikImportService.parcourirOrvik", e);
                r.erreurs << k + QStringLiteral(" : ") + erreurOrvik(e);
            }
        }
        // Progress moves for ignored and failed records too, so that it reaches the total when the
        // list has been walked to its end.
        c.avancer(faits, total);
    }
    return r;
}

}  // namespace

ImportResult OrvikImportService::phaseCategories(Contexte& c, const QJsonValue& familles) {
    // An absent list gives an empty result at once, without touching the progress; it is not an
    // error, since a file may simply not hold this part.
    if (familles.isUndefined() || familles.isNull()) return {};
    // Here the key is the list element itself and not one of its fields, because the families come
    // as plain values. That is why the handler leaves its first argument unused.
    return parcourirOrvik(
        c, _toList(familles), [](const QJsonValue& v) { return _str(v); },
        [&](const QJsonValue&, const QString& nom) {
            // INSERT IGNORE turns a row refused as a duplicate into a warning with zero affected
            // rows. Comparing the count with 1 therefore separates a new category from one already
            // there, without a SELECT beforehand.
            return c.sql(QStringLiteral("INSERT IGNORE INTO categories (nom) VALUES (:nom)"), {{"nom", nom}})
                       .lignesAffectees == 1;
        });
}

ImportResult OrvikImportService::phaseFournisseurs(Contexte& c, const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    return parcourirOrvik(
        c, _toList(v), [](const QJsonValue& l) { return texteOrvik(l, "NomF"); },
        [&](const QJsonValue& l, const QString& nom) {
            // A supplier already present is left exactly as it is: its phone and address are not
            // refreshed from the file. The test reads on the run's own connection, so a second
            // record of the same name in the same file also finds the first and is ignored.
            if (!c.sql(QStringLiteral("SELECT id FROM fournisseurs WHERE nom = :nom LIMIT 1"), {{"nom", nom}}).vide())
                return false;
            c.sql(QStringLiteral("INSERT INTO fournisseurs (nom, telephone, adresse, actif) "
                                 "VALUES (:nom, :tel, :adresse, 1)"),
                  {{"nom", nom}, {"tel", texteOrvik(l, "Contact")}, {"adresse", texteOrvik(l, "Adresse")}});
            return true;
        });
}

ImportResult OrvikImportService::phaseClients(Contexte& c, const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    return parcourirOrvik(
        c, _toList(v), [](const QJsonValue& l) { return texteOrvik(l, "NomClient"); },
        [&](const QJsonValue& l, const QString& nom) {
            // The match is on the name alone, so two legacy clients who share a name become one,
            // with the details of whichever came first.
            if (!c.sql(QStringLiteral("SELECT id FROM clients WHERE nom = :nom LIMIT 1"), {{"nom", nom}}).vide())
                return false;
            c.sql(QStringLiteral("INSERT INTO clients (nom, prenom, telephone, adresse, actif) "
                                 "VALUES (:nom, :prenom, :tel, :adresse, 1)"),
                  {{"nom", nom},
                   {"prenom", texteOrvik(l, "Responsable")},
                   {"tel", texteOrvik(l, "ContactResponsable")},
                   {"adresse", texteOrvik(l, "Adresse")}});
            return true;
        });
}

ImportResult OrvikImportService::phaseProduits(Contexte& c, const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    return parcourirOrvik(
        c, _toList(v), [](const QJsonValue& l) { return texteOrvik(l, "Désignation"); },
        [&](const QJsonValue& l, const QString& nom) {
            if (!c.sql(QStringLiteral("SELECT id FROM tarifs WHERE nom = :nom LIMIT 1"), {{"nom", nom}}).vide())
                return false;
            // Mind the two quantities: the shop's goes to stock_actuel and the store's to
            // stock_magasin. The phases that import corrections and defective withdrawals insert
            // movements without updating these columns, so the figures of the file remain the
            // stock and the old movements are not applied to it a second time.
            c.sql(QStringLiteral(
                      "INSERT INTO tarifs (nom, code_barre, categorie, prix_achat, pv_standard, stock_actuel, "
                      "stock_magasin, unite, actif) VALUES (:nom, :code, :cat, :pa, :pv, :sb, :sm, :unite, 1)"),
                  {{"nom", nom},
                   {"code", texteOrvik(l, "CodeProduit")},
                   {"cat", texteOrvik(l, "Famille")},
                   {"pa", nombreOrvik(l, "Prix_Achat")},
                   {"pv", nombreOrvik(l, "Prix_unitaire")},
                   {"sb", nombreOrvik(l, "Qté_Boutique")},
                   {"sm", nombreOrvik(l, "Qté_Magasin")},
                   {"unite", QStringLiteral("unité")}});
            return true;
        });
}

namespace {

// An installation without a default password would give the imported accounts an empty one.
QString hacherOrvik(const QString& mdp) {
    if (mdp.isEmpty())
        throw ErreurMetier(QStringLiteral("Mot de passe par défaut des comptes non configuré (installation)."));
    // The hashing may give no result, and that has to stop the account: storing an empty value in
    // mot_de_passe would create an account whose password was never set.
    const auto h = bcrypt::hacher(mdp);
    if (!h) throw ErreurMetier(QStringLiteral("Mot de passe impossible à chiffrer."));
    return *h;
}

}  // namespace

namespace {

// Used for messages shown to the importer, not for what is stored. Any role outside the first
// three reads as "Caissier", so a role added to the mapping in phaseUtilisateurs needs its own
// line here or the message will name the wrong one.
QString libelleRoleOrvik(const QString& role) {
    if (role == u"admin") return QStringLiteral("Administrateur");
    if (role == u"gerant") return QStringLiteral("Gérant");
    if (role == u"comptable") return QStringLiteral("Comptable");
    return QStringLiteral("Caissier");
}

}  // namespace

ImportResult OrvikImportService::phaseServeurs(Contexte& c, const QJsonValue& v) {
    const QString defaut = installation::motDePasseDefaut();
    return parcourirOrvik(
        c, _toList(v), [](const QJsonValue& l) { return texteOrvik(l, "Serveur"); },
        [&](const QJsonValue& l, const QString& nom) {
            // The search is limited to the role 'serveur', so a cashier or manager of the same
            // name does not prevent the server's account from being created.
            if (!c.sql(QStringLiteral("SELECT 1 FROM utilisateurs WHERE role = 'serveur' AND nom = :nom LIMIT 1"),
                       {{"nom", nom}})
                     .vide())
                return false;
            const QString code = texteOrvik(l, "CodeServeur");
            // The server's code is preferred as the source of the login and the name stands in
            // when the code is empty. The slug is made first and the free number added after,
            // because the number must be tested on the text that will be stored.
            const QString login = _loginDisponible(c, _slugLogin(code.isEmpty() ? nom : code));
            // The default password is hashed here, within the record's guard, and not once before
            // the loop. If the installation has none, the servers that would be created each end
            // as an error text while those already present are still counted as ignored, and the
            // phase itself runs to its end.
            c.sql(
                QStringLiteral("INSERT INTO utilisateurs (nom, prenom, login, mot_de_passe, role, permissions, actif, "
                               "doit_changer_mdp) VALUES (:nom, '', :login, :mdp, 'serveur', '[]', 1, 1)"),
                {{"nom", nom}, {"login", login}, {"mdp", hacherOrvik(defaut)}});
            return true;
        });
}

ImportResult OrvikImportService::phasePersonnel(Contexte& c, const QJsonValue& v) {
    return parcourirOrvik(
        c, _toList(v), [](const QJsonValue& l) { return texteOrvik(l, "Nom_Prenoms"); },
        [&](const QJsonValue& l, const QString& nomComplet) {
            const QString fonction = texteOrvik(l, "Fonction");
            // The comparison is done in lower case, so "Superviseur" and "SUPERVISEUR" are both
            // passed over. Any other function, even an empty one, makes an employee with that text
            // as the post.
            if (fonction.toLower() == u"superviseur") return false;
            const auto [nom, prenom] = _splitNomPrenoms(nomComplet);
            // The test takes surname and first names together, as split above, so relatives who
            // share a surname are both imported.
            if (!c.sql(QStringLiteral("SELECT 1 FROM employes WHERE nom = :nom AND prenom = :prenom LIMIT 1"),
                       {{"nom", nom}, {"prenom", prenom}})
                     .vide())
                return false;
            c.sql(QStringLiteral("INSERT INTO employes (nom, prenom, poste, actif) VALUES (:nom, :prenom, :poste, 1)"),
                  {{"nom", nom}, {"prenom", prenom}, {"poste", fonction}});
            return true;
        });
}

ImportResult OrvikImportService::phaseUtilisateurs(Contexte& c, const QJsonValue& v, const QJsonValue& niveaux) {
    // Accounts that sign in with passwords the file chose: only for whoever may create accounts.
    if (!droits::possede(&_session, Droit::nouvelUtilisateur)) {
        ImportResult r;
        // All the file's accounts are counted as ignored, so the report still accounts for them,
        // and the remark says why. Returning here also means that no password of the file is read.
        r.ignores = int(_toList(v).size());
        r.remarques << QStringLiteral(
            "Comptes non importés : il faut aussi le droit « Nouvel utilisateur » pour créer des comptes.");
        return r;
    }
    // Users point to their level by id through UserSecurity, while the role is deduced from the
    // level's label, hence this table. If an id appears twice, the later label replaces the
    // earlier one.
    QHash<QString, QString> libelles;
    for (const auto& n : _toList(niveaux)) {
        const QString id = texteOrvik(n, "SecurityID");
        if (!id.isEmpty()) libelles.insert(id, texteOrvik(n, "SecurityLevel"));
    }
    const QString defaut = installation::motDePasseDefaut();
    QStringList remarques;
    ImportResult r = parcourirOrvik(
        c, _toList(v), [](const QJsonValue& l) { return texteOrvik(l, "UserName"); },
        [&](const QJsonValue& l, const QString& nom) {
            // Unlike the servers' phase, the name is searched among all roles: a person who
            // already has an account of any kind gets no second one, and the existing account
            // keeps its role and password.
            if (!c.sql(QStringLiteral("SELECT 1 FROM utilisateurs WHERE nom = :nom LIMIT 1"), {{"nom", nom}}).vide())
                return false;
            const QString label = libelles.value(texteOrvik(l, "UserSecurity")).toLower();
            // The order of the cases matters, as the first match wins: "Administrateur stock"
            // gives admin, "Gestionnaire" gives gerant, "Vente" gives caissier. An unknown level
            // id yields an empty label, which contains none of the words and so falls to caissier,
            // the last case.
            const QString voulu = label.contains(u"admin")                              ? QStringLiteral("admin")
                                  : label.contains(u"gest") || label.contains(u"stock") ? QStringLiteral("gerant")
                                                                                        : QStringLiteral("caissier");
            // The file gives no role nor right that the importer could not give on the users page.
            const std::optional<QString> permis = reglecomptes::rolePermis(_session, voulu);
            // rolePermis has three outcomes for the record. No role at all refuses the account
            // with an error; a role other than the wanted one imports the account under that role
            // with a remark; the same role passes without a word.
            if (!permis)
                throw ErreurMetier(QStringLiteral("rôle « %1 » que vous ne pouvez pas donner, compte non importé")
                                       .arg(libelleRoleOrvik(voulu)));
            const QString role = *permis;
            if (role != voulu)
                remarques << nom + QStringLiteral(" : rôle « %1 » que vous ne pouvez pas donner, importé comme « %2 »")
                                       .arg(libelleRoleOrvik(voulu), libelleRoleOrvik(role));
            std::optional<qint64> caisse;
            // The test uses the role granted and not the one wanted, so an account brought down to
            // caissier also gets its till. Other roles keep an empty value, and an unknown till
            // name leaves it empty as well.
            if (role == u"caissier") caisse = _caisseIdParNom(c, texteOrvik(l, "Affectation"));
            const QString login = _loginDisponible(c, texteOrvik(l, "UserLogin"));
            QString mdp = texteOrvik(l, "Password");
            // An empty password in the file falls back to the installation's default. If that is
            // empty too, hacherOrvik refuses the account, so no path stores an empty password.
            if (mdp.isEmpty()) mdp = defaut;
            // The file's password is known to whoever made the file: its owner chooses a new one at the
            // first sign-in.
            c.sql(QStringLiteral("INSERT INTO utilisateurs (nom, prenom, login, mot_de_passe, role, caisse_id, "
                                 "permissions, actif, doit_changer_mdp) VALUES (:nom, '', :login, :mdp, :role, "
                                 ":caisse, '[]', 1, 1)"),
                  {{"nom", nom}, {"login", login}, {"mdp", hacherOrvik(mdp)}, {"role", role}, {"caisse", caisse}});
            return true;
        });
    r.remarques = remarques;
    return r;
}

// ------------------------------------------------------------------------------------------ balances

ImportResult OrvikImportService::phaseCreditsClients(Contexte& c, const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    return parcourirOrvik(
        c, _toList(v),
        [](const QJsonValue& l) {
            // Debts without a client name are put on a shared client called "Ordinaire", the same
            // name that credit notes and consignations use. Returning an empty key instead would
            // make parcourirOrvik ignore the debt.
            const QString n = texteOrvik(l, "NomClient");
            return n.isEmpty() ? QStringLiteral("Ordinaire") : n;
        },
        [&](const QJsonValue& l, const QString& nom) {
            const double reste = nombreOrvik(l, "Reste");
            if (reste <= 0) return false;
            // FOR UPDATE holds the client's row until the run's transaction ends, so another
            // session cannot change the flag or the balance between this read and the update
            // below. Both sides are lowered, so "DIALLO" in the file finds "Diallo" in the table.
            const DbResultat r = c.sql(
                QStringLiteral("SELECT id, credit_import_applique FROM clients WHERE LOWER(nom) = LOWER(:nom) LIMIT 1 "
                               "FOR UPDATE"),
                {{"nom", nom}});
            if (r.vide()) {
                // A client created from its debt is born with the flag already at 1. Without it,
                // the next run would find the client, see no mark and add the same debt again.
                c.sql(QStringLiteral("INSERT INTO clients (nom, solde, actif, credit_import_applique) "
                                     "VALUES (:nom, :reste, 1, 1)"),
                      {{"nom", nom}, {"reste", reste}});
                return true;
            }
            // The flag is what makes this phase repeatable. A client at 200 with a Reste of 500
            // goes to 700 and is marked; a second run finds the mark and leaves 700. It also means
            // that a client takes one imported balance: a further record of the same name is
            // ignored.
            if (r.lignes.first().texte("credit_import_applique") == u"1") return false;
            // The debt is added to the balance, not written over it, so what the client already
            // owed in this application is kept. Amount and flag change in one statement and cannot
            // come apart.
            c.sql(
                QStringLiteral("UPDATE clients SET solde = solde + :reste, credit_import_applique = 1 WHERE id = :id"),
                {{"reste", reste}, {"id", r.lignes.first().entier("id")}});
            return true;
        });
}

ImportResult OrvikImportService::phaseCreditsFournisseurs(Contexte& c, const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    return parcourirOrvik(
        c, _toList(v),
        [](const QJsonValue& l) {
            const QString n = texteOrvik(l, "NomFournisseurs");
            return n.isEmpty() ? QStringLiteral("Fournisseur") : n;
        },
        [&](const QJsonValue& l, const QString& nom) {
            const double reste = nombreOrvik(l, "Reste");
            if (reste <= 0) return false;
            // The row is locked for the same reason as a client's: the flag that is read here
            // decides whether the addition below may take place.
            const DbResultat r = c.sql(QStringLiteral("SELECT id, credit_import_applique FROM fournisseurs "
                                                      "WHERE LOWER(nom) = LOWER(:nom) LIMIT 1 FOR UPDATE"),
                                       {{"nom", nom}});
            if (r.vide()) {
                c.sql(QStringLiteral("INSERT INTO fournisseurs (nom, solde_credit, actif, credit_import_applique) "
                                     "VALUES (:nom, :reste, 1, 1)"),
                      {{"nom", nom}, {"reste", reste}});
                return true;
            }
            if (r.lignes.first().texte("credit_import_applique") == u"1") return false;
            c.sql(QStringLiteral("UPDATE fournisseurs SET solde_credit = solde_credit + :reste, "
                                 "credit_import_applique = 1 WHERE id = :id"),
                  {{"reste", reste}, {"id", r.lignes.first().entier("id")}});
            return true;
        });
}

ImportResult OrvikImportService::phaseAvoirs(Contexte& c, const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    // Read once, before anything is inserted, and not updated during the loop. On a first import
    // it stays false, so two credit notes of equal amount for the same client are both kept. On a
    // later run, a marked row with that client and amount is enough to ignore the record.
    const bool verifier = !_tableVide(c, QStringLiteral("avoirs WHERE motif = 'Import TOLVANE'"));
    // The legacy credit note names the sale it came from: it takes that sale's date, so the old
    // history does not land on the import day. One that names no dated sale takes the end of the old
    // history (the newest sale or closing of the file): it existed by then, and nothing is counted
    // as money of the import day.
    QHash<QString, QString> datesVentes;
    std::optional<QString> finHistorique;
    // Dates are compared as text. That gives the right order only while the parse helpers return
    // fixed-width text that starts with the year, so a change of their format would break this
    // silently.
    auto plusTard = [&](const std::optional<QString>& d) {
        if (d && (!finHistorique || *d > *finHistorique)) finHistorique = d;
    };
    // Without the file's data at hand, the table of sale dates and the end of the history both
    // stay empty, and the credit notes are then inserted without a date, under the column's
    // default.
    if (c.donnees) {
        for (const auto& o : _toList(c.donnees->value(QStringLiteral("operations")))) {
            const QString id = texteOrvik(o, "IdOperation");
            const auto d = _parseDateHeureUS(texteOrvik(o, "DateOperation"), texteOrvik(o, "HeureOperation"));
            // The first dated operation of an id gives the sale its date, and later ones with the
            // same id do not replace it. They still push the end of the history forward, as does
            // an operation without an id.
            if (!id.isEmpty() && d && !datesVentes.contains(id)) datesVentes.insert(id, *d);
            plusTard(d);
        }
        for (const auto& l : _toList(c.donnees->value(QStringLiteral("ventes")))) {
            const auto jour = _parseDateUS(texteOrvik(l, "Date_vente"));
            // A sale line knows its day but not its hour, so it counts as the day's first second
            // and cannot pass an operation with a time on that day. A closing counts as the last
            // second: with a sale at 18:40 and a closing on the same day, the history ends at
            // 23:59:59.
            if (jour) plusTard(*jour + QStringLiteral(" 00:00:00"));
        }
        for (const auto& a : _toList(c.donnees->value(QStringLiteral("arrets")))) {
            const auto jour = _parseDateUS(texteOrvik(a, "Date_Arret"));
            if (jour) plusTard(*jour + QStringLiteral(" 23:59:59"));
        }
    }
    return parcourirOrvik(
        c, _toList(v),
        [](const QJsonValue& l) {
            const QString n = texteOrvik(l, "NomClient");
            return n.isEmpty() ? QStringLiteral("Ordinaire") : n;
        },
        [&](const QJsonValue& l, const QString& nom) {
            const double montant = nombreOrvik(l, "MontantAvoir");
            if (montant <= 0) return false;
            if (verifier && !c.sql(QStringLiteral("SELECT 1 FROM avoirs WHERE client_nom = :nom AND montant = :montant "
                                                  "AND motif = 'Import TOLVANE' LIMIT 1"),
                                   {{"nom", nom}, {"montant", montant}})
                                 .vide())
                return false;
            const QString numero = texteOrvik(l, "IdOperation");
            // A number that matches no dated sale is not an error. The credit note keeps that
            // number as its ticket and takes the end of the history as its date, which may itself
            // be absent.
            const auto vente = datesVentes.constFind(numero);
            const std::optional<QString> date =
                vente != datesVentes.constEnd() ? std::optional<QString>(*vente) : finHistorique;
            if (date) {
                // The date column is named in this INSERT and left out of the other one. Sending
                // an empty value would not do the same, since a column's default applies when the
                // column is not mentioned.
                c.sql(QStringLiteral("INSERT INTO avoirs (client_nom, montant, motif, numero_ticket, created_at) "
                                     "VALUES (:nom, :montant, :motif, :numero, :date)"),
                      {{"nom", nom},
                       {"montant", montant},
                       {"motif", kMarqueOrvik},
                       {"numero", nulSiVide(numero)},
                       {"date", *date}});
            } else {
                c.sql(QStringLiteral("INSERT INTO avoirs (client_nom, montant, motif, numero_ticket) "
                                     "VALUES (:nom, :montant, :motif, :numero)"),
                      {{"nom", nom}, {"montant", montant}, {"motif", kMarqueOrvik}, {"numero", nulSiVide(numero)}});
            }
            return true;
        });
}

ImportResult OrvikImportService::phaseRemboursementsClients(Contexte& c, const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    const bool verifier = !_tableVide(c, QStringLiteral("versements_client WHERE notes LIKE 'Import TOLVANE%'"));
    return parcourirOrvik(
        c, _toList(v), [](const QJsonValue& l) { return texteOrvik(l, "NomClient"); },
        [&](const QJsonValue& l, const QString& nom) {
            const double montant = nombreOrvik(l, "MontantPaye");
            // Amounts of zero or less are dropped before the client is looked up, so that a
            // worthless record does not create a client.
            if (montant <= 0) return false;
            // The client comes before the duplicate test because the test compares its id.
            // Payments are inserted as history: this phase issues no update of the client's
            // balance.
            const qint64 cid = _obtenirOuCreerClient(c, nom);
            const auto date = _parseDateHeureUS(texteOrvik(l, "DateOperation"), texteOrvik(l, "HeureOperation"));
            if (verifier && !c.sql(QStringLiteral("SELECT 1 FROM versements_client WHERE client_id = :cid AND "
                                                  "montant = :montant AND created_at <=> :created LIMIT 1"),
                                   {{"cid", cid}, {"montant", montant}, {"created", ouNulOrvik(date)}})
                                 .vide())
                return false;
            // The notes must begin with the mark, as the probe at the top of the phase searches
            // for text starting with it. The legacy payment number is there to trace a row back;
            // the duplicate test itself compares client, amount and creation time.
            const QString notes =
                kMarqueOrvik + QStringLiteral(" — Réf. import: TOLVANE-RC-") + texteOrvik(l, "IdPaiement");
            if (date)
                c.sql(QStringLiteral(
                          "INSERT INTO versements_client (client_id, montant, mode_paiement, notes, created_at) "
                          "VALUES (:cid, :montant, 'especes', :notes, :created)"),
                      {{"cid", cid}, {"montant", montant}, {"notes", notes}, {"created", *date}});
            else
                c.sql(QStringLiteral("INSERT INTO versements_client (client_id, montant, mode_paiement, notes) "
                                     "VALUES (:cid, :montant, 'especes', :notes)"),
                      {{"cid", cid}, {"montant", montant}, {"notes", notes}});
            return true;
        });
}

ImportResult OrvikImportService::phaseRemboursementsFournisseurs(Contexte& c, const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    // The mark fills the motif entirely here and the legacy reference has a column of its own, so
    // the probe uses equality where the clients' payments need LIKE. Adding anything to this motif
    // would make the probe miss the rows.
    const bool verifier = !_tableVide(c, QStringLiteral("fournisseur_transactions WHERE motif = 'Import TOLVANE'"));
    return parcourirOrvik(
        c, _toList(v), [](const QJsonValue& l) { return texteOrvik(l, "NomFournisseurs"); },
        [&](const QJsonValue& l, const QString& nom) {
            const double montant = nombreOrvik(l, "MontantPaye");
            if (montant <= 0) return false;
            const qint64 fid = _obtenirOuCreerFournisseur(c, nom);
            const auto date = _parseDateHeureUS(texteOrvik(l, "DateOperation"), texteOrvik(l, "HeureOperation"));
            // The comparison uses <=>, MySQL's null-safe equality, which answers true or false
            // even when one side is NULL. A plain = would yield NULL there and the condition could
            // not hold.
            if (verifier && !c.sql(QStringLiteral("SELECT 1 FROM fournisseur_transactions WHERE fournisseur_id = :fid "
                                                  "AND montant = :montant AND created_at <=> :created LIMIT 1"),
                                   {{"fid", fid}, {"montant", montant}, {"created", ouNulOrvik(date)}})
                                 .vide())
                return false;
            const QString ref = QStringLiteral("TOLVANE-RF-") + texteOrvik(l, "IdPaiement");
            if (date)
                c.sql(QStringLiteral(
                          "INSERT INTO fournisseur_transactions (fournisseur_id, type, montant, motif, "
                          "ref_source, created_at) VALUES (:fid, 'paiement', :montant, :motif, :ref, :created)"),
                      {{"fid", fid}, {"montant", montant}, {"motif", kMarqueOrvik}, {"ref", ref}, {"created", *date}});
            else
                c.sql(QStringLiteral("INSERT INTO fournisseur_transactions (fournisseur_id, type, montant, motif, "
                                     "ref_source) VALUES (:fid, 'paiement', :montant, :motif, :ref)"),
                      {{"fid", fid}, {"montant", montant}, {"motif", kMarqueOrvik}, {"ref", ref}});
            return true;
        });
}

// ------------------------------------------------------------------------------------------ expenses, corrections,
// closings

ImportResult OrvikImportService::phaseDepenses(Contexte& c, const QJsonValue& caisse, const QJsonValue& comptables) {
    // The two lists share one result and one progress total, which is why this phase has a loop of
    // its own. With 40 till expenses and 10 accounting ones, the progress runs from 0 to 50
    // without starting again.
    const QJsonArray l1 = _toList(caisse), l2 = _toList(comptables);
    ImportResult r;
    const int total = int(l1.size() + l2.size());
    int faits = 0;
    c.avancer(0, total);
    auto importerListe = [&](const QJsonArray& liste, const QString& type) {
        for (const auto& l : liste) {
            if (c.annule()) return;
            ++faits;
            const double montant = nombreOrvik(l, "Montant");
            const auto date = _parseDateUS(texteOrvik(l, "Date"));
            // A day is required, since it fills both the expense's date and its creation time.
            // Records without one, or with an amount of zero or less, are counted as ignored, and
            // progress is advanced before the jump because the call at the end of the loop is
            // skipped.
            if (montant <= 0 || !date) {
                ++r.ignores;
                c.avancer(faits, total);
                continue;
            }
            const QString desc = texteOrvik(l, "Designation");
            try {
                const SqlParams p{{"date", *date},
                                  {"montant", montant},
                                  {"desc", desc},
                                  {"cat", texteOrvik(l, "Categorie")},
                                  {"type", type},
                                  {"piece", texteOrvik(l, "N°Piece")},
                                  {"created", *date + QStringLiteral(" 00:00:00")}};
                // This test runs on a first import too, with no probe to switch it off, so
                // identical lines within one file are stored once. It compares six fields, the
                // type among them: the same expense in the till's list and in the accounting list
                // gives two rows. Both statements use the same parameter set, although :created
                // serves the INSERT alone.
                if (!c.sql(QStringLiteral("SELECT 1 FROM depenses WHERE date = :date AND montant = :montant AND "
                                          "description = :desc AND categorie = :cat AND type = :type AND "
                                          "piece_ref = :piece LIMIT 1"),
                           p)
                         .vide()) {
                    ++r.ignores;
                } else {
                    // The legacy day is also the expense's creation, so the old history does not land
                    // on the import day.
                    c.sql(QStringLiteral("INSERT INTO depenses (date, montant, description, categorie, type, "
                                         "mode_reglement, piece_ref, created_at) VALUES (:date, :montant, :desc, :cat, "
                                         ":type, 'especes', :piece, :created)"),
                          p);
                    ++r.inseres;
                }
            } catch (const std::exception& e) {
                journal::erreur("OrvikImportService.phaseDepenses", e);
                // An expense has no name or key of its own, so its description labels the error.
                r.erreurs << desc + QStringLiteral(" : ") + erreurOrvik(e);
            }
            c.avancer(faits, total);
        }
    };
    importerListe(l1, QStringLiteral("caisse"));
    // Cancelling inside the first list returns from the lambda, not from the phase, so the second
    // list has to be guarded separately.
    if (!c.annule()) importerListe(l2, QStringLiteral("comptable"));
    return r;
}

ImportResult OrvikImportService::phaseCorrectionsStock(Contexte& c, const QJsonValue& entetes,
                                                       const QJsonValue& lignes) {
    // Only the lines are needed. The heads add a person and a date, and a correction whose head is
    // absent is still imported without them.
    if (lignes.isUndefined() || lignes.isNull()) return {};
    QHash<QString, QJsonValue> parId;
    for (const auto& e : _toList(entetes)) {
        const QString id = texteOrvik(e, "IdCorrection");
        if (!id.isEmpty()) parId.insert(id, e);
    }
    const QJsonArray liste = _toList(lignes);
    ImportResult r;
    const int total = int(liste.size());
    c.avancer(0, total);
    const bool verifier = !_tableVide(c, QStringLiteral("mouvements_stock WHERE type_mouvement = 'inventaire'"));
    // The lots write later than the loop that fills them, so a line is counted as inserted when it
    // is queued and taken back here if its row is refused. The lambda refers to r, which is why r
    // is declared before the two lots that hold it.
    auto echec = [&](const QString& etiquette, const QString& erreur) {
        r.erreurs << etiquette + QStringLiteral(" : ") + erreur;
        --r.inseres;
    };
    // The order of these names is the order of the values built in the loop. The date is appended
    // last in both places, which lets the two lots share this list; a new column must go before it
    // on both sides.
    const QStringList colonnes{QStringLiteral("boisson_id"), QStringLiteral("type_mouvement"),
                               QStringLiteral("quantite"), QStringLiteral("motif"), QStringLiteral("reference")};
    // A line without a date keeps the column's default: it goes in a batch of its own.
    orvik::Lot lot(c.cx, QStringLiteral("mouvements_stock"), colonnes + QStringList{QStringLiteral("created_at")},
                   echec);
    orvik::Lot lotSansDate(c.cx, QStringLiteral("mouvements_stock"), colonnes, echec);
    int faits = 0;
    for (const auto& l : liste) {
        if (c.annule()) break;
        ++faits;
        const QString designation = texteOrvik(l, "Désignation");
        const double qte = nombreOrvik(l, "QteAv");
        try {
            // A line without a designation, with a quantity of zero or with a product the database
            // does not know is ignored. The first two are tested first and so cost no lookup.
            const auto bid = designation.isEmpty() || qte == 0 ? std::nullopt : _produitIdParNom(c, designation);
            if (!bid) {
                ++r.ignores;
            } else {
                const QString idOp = texteOrvik(l, "IdOperation");
                const auto it = parId.constFind(idOp);
                QString personne;
                std::optional<QString> date;
                if (it != parId.constEnd()) {
                    personne = texteOrvik(*it, "Caissier");
                    if (personne.isEmpty()) personne = texteOrvik(*it, "Operateur");
                    date = _parseDateHeureUS(texteOrvik(*it, "DateCorrection"), texteOrvik(*it, "HeureCorrection"));
                }
                // The legacy sign is turned round: a positive QteAv is a shortage, hence a
                // removal, and a negative one is a surplus. As the quantity is stored without its
                // sign, the direction remains in this text alone. A QteAv of -3 becomes a quantity
                // of 3 with "Ajout (excédent)".
                QString motif = QStringLiteral("Correction stock — ") +
                                (qte > 0 ? QStringLiteral("Retrait (manquant)") : QStringLiteral("Ajout (excédent)")) +
                                QStringLiteral(" (import TOLVANE)");
                if (!personne.isEmpty()) motif += QStringLiteral(" — ") + personne;
                const double absQte = std::fabs(qte);
                if (verifier && !c.sql(QStringLiteral("SELECT 1 FROM mouvements_stock WHERE boisson_id = :bid AND "
                                                      "type_mouvement = 'inventaire' AND quantite = :qte AND "
                                                      "created_at <=> :created LIMIT 1"),
                                       {{"bid", *bid}, {"qte", absQte}, {"created", ouNulOrvik(date)}})
                                     .vide()) {
                    ++r.ignores;
                } else {
                    ++r.inseres;
                    QList<SqlValeur> valeurs{*bid, QStringLiteral("inventaire"), absQte, motif,
                                             QStringLiteral("TOLVANE-COR-") + idOp + QLatin1Char('-') + designation};
                    // A multi-row INSERT has a single column list, so dated and undated rows
                    // cannot travel together. The date must be pushed onto the values exactly when
                    // the dated lot is chosen, or the values would no longer match the lot's
                    // columns.
                    orvik::Lot& cible = date ? lot : lotSansDate;
                    if (date) valeurs << *date;
                    cible.ajouter(valeurs, designation);
                    if (verifier) cible.vider();  // the next duplicate test must see this row
                }
            }
        } catch (const std::exception& e) {
            journal::erreur("OrvikImportService.phaseCorrectionsStock", e);
            r.erreurs << designation + QStringLiteral(" : ") + erreurOrvik(e);
        }
        c.avancer(faits, total);
    }
    // Rows may still be waiting in both lots after the loop, a cancelled one included. They must
    // be written before r is returned, as a refusal at this point still changes its counts and
    // errors.
    lot.vider();
    lotSansDate.vider();
    return r;
}

ImportResult OrvikImportService::phaseArretsCaisse(Contexte& c, const QJsonValue& v) {
    if (v.isUndefined() || v.isNull()) return {};
    const QJsonArray liste = _toList(v);
    ImportResult r;
    const int total = int(liste.size());
    c.avancer(0, total);
    const bool verifier = !_tableVide(c, QStringLiteral("caisses_arrets WHERE notes LIKE 'Import TOLVANE%'"));
    int faits = 0;
    for (const auto& l : liste) {
        if (c.annule()) break;
        ++faits;
        const QString texteDate = texteOrvik(l, "Date_Arret");
        const auto date = _parseDateUS(texteDate);
        const QString id = texteOrvik(l, "IdArret");
        // The id is required as well as the date: the reference built from it is what a later run
        // recognises the closing by, and without it the same closing would be imported again.
        if (!date || id.isEmpty()) {
            ++r.ignores;
            c.avancer(faits, total);
            continue;
        }
        try {
            const QString ref = QStringLiteral("TOLVANE-ARR-") + id;
            // The reference ends the notes: "…-12" must not match "…-123".
            if (verifier && !c.sql(QStringLiteral("SELECT 1 FROM caisses_arrets WHERE notes LIKE 'Import TOLVANE%' AND "
                                                  "RIGHT(notes, CHAR_LENGTH(:ref)) = :ref LIMIT 1"),
                                   {{"ref", ref}})
                                 .vide()) {
                ++r.ignores;
            } else {
                auto m = [&](const char* n) { return nombreOrvik(l, n); };
                // Expected cash before anything leaves the till. Credit sales are taken off
                // because no cash came in for them. With sales of 1000 and 200, 100 recovered, 50
                // added, 30 of credit notes created and 300 sold on credit, the result is 1080.
                const double sysEspeces = m("Mt_VenteB") + m("Mt_VenteR") + m("Mt_CreditsRecouv") + m("Mt_Ajout") +
                                          m("Mt_AvoirsCrees") - m("Mt_VenteCredit");
                // The outgoings are taken off here and not from sysEspeces, which is stored before
                // them. Continuing with 1080, expenses of 100, credit notes paid of 40 and returns
                // of 20 and 10 leave 910 expected; 900 counted gives -10. A negative gap therefore
                // means that cash is short.
                const double ecart = m("Mt_Caisse") - (sysEspeces - m("Mt_Depenses") - m("Mt_AvoirsPayes") -
                                                       m("Mt_Retour") - m("Mt_RetourBoisson"));
                QStringList notes{kMarqueOrvik};
                const QString vendeur = texteOrvik(l, "Vendeur"), admin = texteOrvik(l, "Administrateur");
                if (!vendeur.isEmpty()) notes << QStringLiteral("Vendeur: ") + vendeur;
                if (!admin.isEmpty()) notes << QStringLiteral("Administrateur: ") + admin;
                // The reference has to stay the last part, because the duplicate test compares the
                // end of the notes with it. A new piece of information must be added above this
                // line.
                notes << QStringLiteral("Réf. import: ") + ref;
                // The closing is stamped with the last second of its own day, as the end of its
                // period and, since :fin appears twice in the statement, as its creation time.
                const QString fin = *date + QStringLiteral(" 23:59:59");
                // The transaction count and the mobile, card and transfer figures are written as
                // fixed zeros, mixed with the bound values, so columns and values must be kept in
                // step by position. The stock figure is surplus minus shortage: a surplus of 5 and
                // a shortage of 8 give -3.
                c.sql(
                    QStringLiteral(
                        "INSERT INTO caisses_arrets (periode_debut, periode_fin, nb_transactions, sys_especes, "
                        "avoirs_crees, vers_compte_client, avoirs_payes_especes, retours_produits_especes, "
                        "depenses_caisse, echange_ajout_especes, echange_retour_especes, cnt_especes, ecart_especes, "
                        "sys_credit, manque_surplus_stock, sys_mobile, sys_carte, sys_virement, cnt_mobile, cnt_carte, "
                        "ecart_mobile, ecart_carte, notes, agent_texte, created_at) VALUES (:debut, :fin, 0, :sys, "
                        ":crees, :vers, :payes, :retours, :depenses, :ajout, :retourBoisson, :cnt, :ecart, :credit, "
                        ":stock, 0, 0, 0, 0, 0, 0, 0, :notes, :agent, :fin)"),
                    {{"debut", *date + QStringLiteral(" 00:00:00")},
                     {"fin", fin},
                     {"sys", sysEspeces},
                     {"crees", m("Mt_AvoirsCrees")},
                     {"vers", m("Mt_CreditsRecouv")},
                     {"payes", m("Mt_AvoirsPayes")},
                     {"retours", m("Mt_Retour")},
                     {"depenses", m("Mt_Depenses")},
                     {"ajout", m("Mt_Ajout")},
                     {"retourBoisson", m("Mt_RetourBoisson")},
                     {"cnt", m("Mt_Caisse")},
                     {"ecart", ecart},
                     {"credit", m("Mt_VenteCredit")},
                     {"stock", m("SurplusCorrection") - m("ManqueCorrection")},
                     {"notes", notes.join(QStringLiteral(" — "))},
                     {"agent", nulSiVide(vendeur)}});
                ++r.inseres;
            }
        } catch (const std::exception& e) {
            journal::erreur("OrvikImportService.phaseArretsCaisse", e);
            r.erreurs << texteDate + QStringLiteral(" (IdArret ") + id + QStringLiteral(") : ") + erreurOrvik(e);
        }
        c.avancer(faits, total);
    }
    return r;
}

// ------------------------------------------------------------------------------------------ history

namespace {

// Without a date the column keeps its default.
const QString kSqlMouvementDefectueux = QStringLiteral(
    "INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, motif, retrait_id, prix_unitaire_retrait, "
    "reference, created_at) VALUES (:bid, 'defectueux', :qte, 'Retrait défectueux (import TOLVANE)', :retrait, :pu, "
    ":ref, :created)");
// The same row without created_at. The callers bind the same values for both texts, so the two
// statements must keep the same names for their parameters.
const QString kSqlMouvementDefectueuxSansDate = QStringLiteral(
    "INSERT INTO mouvements_stock (boisson_id, type_mouvement, quantite, motif, retrait_id, prix_unitaire_retrait, "
    "reference) VALUES (:bid, 'defectueux', :qte, 'Retrait défectueux (import TOLVANE)', :retrait, :pu, :ref)");

}  // namespace

// Works in two passes. An id with exactly one head and at least one line makes one withdrawal that
// its lines share. The lines left over, because their head is absent or their id is empty or
// carried by several heads, are then imported as orphans, each with a withdrawal of its own.
ImportResult OrvikImportService::phaseRetraitsDefectueux(Contexte& c, const QJsonValue& entetes,
                                                         const QJsonValue& lignes) {
    const bool sansEntetes = entetes.isUndefined() || entetes.isNull();
    if (sansEntetes && (lignes.isUndefined() || lignes.isNull())) return {};
    const GroupesOrvik ent = grouperOrvik(_toList(entetes), "IdRetrait", false);
    const GroupesOrvik lig = grouperOrvik(_toList(lignes), "IdRetrait", true);
    int total = 0;
    // Progress counts lines and not heads, since both passes advance line by line. A head without
    // lines produces nothing and does not appear in the counts.
    for (const auto& g : lig.parId) total += int(g.size());
    ImportResult r;
    c.avancer(0, total);
    // The probe looks at all defective movements and not just imported ones, so movements entered
    // in the application also switch the duplicate test on.
    const bool verifier = !_tableVide(c, QStringLiteral("mouvements_stock WHERE type_mouvement = 'defectueux'"));
    auto creerRetrait = [&](const QString& operateur, const std::optional<QString>& date) -> qint64 {
        if (date)
            return qint64(
                c.sql(QStringLiteral("INSERT INTO retraits_defectueux (agent_texte, created_at) VALUES (:a, :d)"),
                      {{"a", nulSiVide(operateur)}, {"d", *date}})
                    .dernierId);
        return qint64(c.sql(QStringLiteral("INSERT INTO retraits_defectueux (agent_texte) VALUES (:a)"),
                            {{"a", nulSiVide(operateur)}})
                          .dernierId);
    };
    // Ignored (false), or ready to insert with the line's product and date.
    auto examiner = [&](const QJsonValue& l, const std::optional<QString>& date, qint64& bid) {
        const QString designation = texteOrvik(l, "Désignation");
        if (designation.isEmpty()) return false;
        const auto p = _produitIdParNom(c, designation);
        if (!p) return false;
        bid = *p;
        if (verifier &&
            !c.sql(QStringLiteral("SELECT 1 FROM mouvements_stock WHERE boisson_id = :bid AND type_mouvement = "
                                  "'defectueux' AND quantite = :qte AND created_at <=> :created LIMIT 1"),
                   {{"bid", bid}, {"qte", nombreOrvik(l, "Quantité")}, {"created", ouNulOrvik(date)}})
                 .vide())
            return false;
        return true;
    };
    auto inserer = [&](const QJsonValue& l, qint64 bid, qint64 retrait, const QString& idRetrait,
                       const std::optional<QString>& date) {
        // The creation time is bound in both cases, though the undated statement has no place for
        // it. Choosing the text is what decides between the given date and the column's default.
        c.sql(date ? kSqlMouvementDefectueux : kSqlMouvementDefectueuxSansDate,
              {{"bid", bid},
               {"qte", nombreOrvik(l, "Quantité")},
               {"retrait", retrait},
               {"pu", nombreOrvik(l, "Prix_unitaire")},
               {"ref", QStringLiteral("TOLVANE-DEF-") + idRetrait + QLatin1Char('-') + texteOrvik(l, "Désignation")},
               {"created", ouNulOrvik(date)}});
    };
    int faits = 0;
    QSet<QString> apparies;
    for (const QString& id : ent.ordre) {
        const auto& h = ent.parId.value(id);
        // With two heads under one id there is no telling which operator and date belong to a
        // line, so the id is not marked as paired and its lines go to the orphans' pass.
        if (h.size() != 1 || !lig.parId.contains(id)) continue;
        apparies.insert(id);
        const QString operateur = texteOrvik(h.first(), "Operateur");
        const auto dateEntete = _parseDateUS(texteOrvik(h.first(), "DateRetrait"));
        // The withdrawal is created when the first line that will really be inserted turns up. On
        // a later run where all its lines are already present, no empty withdrawal is left behind.
        // It stays set afterwards, so the following lines join it.
        std::optional<qint64> retrait;
        for (const auto& l : lig.parId.value(id)) {
            if (c.annule()) return r;
            ++faits;
            try {
                auto date = _parseDateUS(texteOrvik(l, "DateRetrait"));
                // The line's own day comes first and the head's is the fallback. The withdrawal
                // itself is created with the head's day, so a movement and its withdrawal may
                // carry different dates.
                if (!date) date = dateEntete;
                qint64 bid = 0;
                if (!examiner(l, date, bid)) {
                    ++r.ignores;
                } else {
                    if (!retrait) retrait = creerRetrait(operateur, dateEntete);
                    inserer(l, bid, *retrait, id, date);
                    ++r.inseres;
                }
            } catch (const std::exception& e) {
                journal::erreur("OrvikImportService.phaseRetraitsDefectueux", e);
                r.erreurs << texteOrvik(l, "Désignation") + QStringLiteral(" : ") + erreurOrvik(e);
            }
            c.avancer(faits, total);
        }
    }
    for (const QString& id : lig.ordre) {
        // The ids handled in the first pass are skipped here, which keeps a line from being
        // imported twice.
        if (apparies.contains(id)) continue;
        for (const auto& l : lig.parId.value(id)) {
            if (c.annule()) return r;
            ++faits;
            try {
                const auto date = _parseDateUS(texteOrvik(l, "DateRetrait"));
                qint64 bid = 0;
                if (!examiner(l, date, bid)) {
                    ++r.ignores;
                } else {
                    // An orphan has no head to ask, so the operator, the day and the id are all
                    // read from the line. Its withdrawal is created while the arguments are
                    // evaluated, hence before the movement that refers to it.
                    inserer(l, bid, creerRetrait(texteOrvik(l, "Operateur"), date), texteOrvik(l, "IdRetrait"), date);
                    ++r.inseres;
                }
            } catch (const std::exception& e) {
                journal::erreur("OrvikImportService.phaseRetraitsDefectueux", e);
                r.erreurs << QStringLiteral("ligne orpheline (") + texteOrvik(l, "Désignation") +
                                 QStringLiteral(") : ") + erreurOrvik(e);
            }
            c.avancer(faits, total);
        }
    }
    return r;
}

ImportResult OrvikImportService::phaseCommandesFournisseur(Contexte& c, const QJsonValue& entetes,
                                                           const QJsonValue& lignes) {
    if (entetes.isUndefined() || entetes.isNull()) return {};
    const QJsonArray liste = _toList(entetes);
    // The link has a different name on each side: a line's IdCommande is matched with the head's
    // IdOperation further down.
    const GroupesOrvik lig = grouperOrvik(_toList(lignes), "IdCommande", true);
    ImportResult r;
    const int total = int(liste.size());
    c.avancer(0, total);
    const bool verifier = !_tableVide(c, QStringLiteral("approvisionnements WHERE notes LIKE 'Import TOLVANE%'"));
    int faits = 0;
    for (const auto& h : liste) {
        if (c.annule()) break;
        ++faits;
        const QString nom = texteOrvik(h, "NomF");
        if (nom.isEmpty()) {
            ++r.ignores;
            c.avancer(faits, total);
            continue;
        }
        try {
            const qint64 fid = _obtenirOuCreerFournisseur(c, nom);
            const auto date = _parseDateUS(texteOrvik(h, "DateOperation"));
            const double montant = nombreOrvik(h, "TotalPaiement");
            // An order is recognised by its supplier, its total and its delivery day, and not by
            // the legacy reference, although the reference is kept in the notes.
            if (verifier && !c.sql(QStringLiteral("SELECT 1 FROM approvisionnements WHERE fournisseur_id = :fid AND "
                                                  "montant_total = :montant AND date_livraison <=> :date LIMIT 1"),
                                   {{"fid", fid}, {"montant", montant}, {"date", ouNulOrvik(date)}})
                                 .vide()) {
                ++r.ignores;
            } else {
                QString notes = kMarqueOrvik;
                QStringList emb;
                // The packaging counts have no columns in this INSERT and are kept as text in the
                // notes. With Emb12 at 3, Emb16 at 0 and Emb24 at 1 the part reads "Emb12: 3,
                // Emb24: 1"; when none is above zero, the part is left out altogether.
                for (const char* e : {"Emb12", "Emb16", "Emb24"}) {
                    const double n = nombreOrvik(h, e);
                    if (n > 0) emb << QLatin1String(e) + QStringLiteral(": ") + QString::number(qRound64(n));
                }
                if (!emb.isEmpty()) notes += QStringLiteral(" — ") + emb.join(QStringLiteral(", "));
                const QString stockage = texteOrvik(h, "Stockage");
                if (!stockage.isEmpty()) notes += QStringLiteral(" — Stockage: ") + stockage;
                const QString idOp = texteOrvik(h, "IdOperation");
                notes += QStringLiteral(" — Réf. import: TOLVANE-CF-") + idOp;
                // The delivery date is the day alone, while the creation time joins day and hour.
                // They are parsed apart, so one can be present without the other, and it is the
                // creation time that decides which INSERT is used.
                const auto creation =
                    _parseDateHeureUS(texteOrvik(h, "DateOperation"), texteOrvik(h, "HeureOperation"));
                const SqlParams p{{"fid", fid},
                                  {"montant", montant},
                                  {"notes", notes},
                                  {"date", ouNulOrvik(date)},
                                  {"created", ouNulOrvik(creation)}};
                // Orders enter as already received ('recu'), and their lines below store the same
                // quantity as ordered and as received. No stock movement is written for them.
                const qint64 appro =
                    creation ? qint64(c.sql(QStringLiteral("INSERT INTO approvisionnements (fournisseur_id, statut, "
                                                           "montant_total, notes, date_livraison, created_at) VALUES "
                                                           "(:fid, 'recu', :montant, :notes, :date, :created)"),
                                            p)
                                          .dernierId)
                             : qint64(c.sql(QStringLiteral("INSERT INTO approvisionnements (fournisseur_id, statut, "
                                                           "montant_total, notes, date_livraison) VALUES "
                                                           "(:fid, 'recu', :montant, :notes, :date)"),
                                            p)
                                          .dernierId);
                // A line without a designation or with an unknown product is passed over without
                // being counted, because the counts of this phase are orders. The order's total
                // comes from its head and is not recomputed from the lines kept.
                for (const auto& l : lig.parId.value(idOp)) {
                    const QString designation = texteOrvik(l, "Désignation");
                    if (designation.isEmpty()) continue;
                    const auto bid = _produitIdParNom(c, designation);
                    if (!bid) continue;
                    const double q = nombreOrvik(l, "Quantité");
                    // The quantity is bound once and used twice, for quantite and qte_recue, while
                    // the line's amount is taken from the file and not computed from quantity and
                    // price.
                    c.sql(QStringLiteral("INSERT INTO lignes_approvisionnement (appro_id, boisson_id, quantite, "
                                         "qte_recue, prix_unitaire, montant) VALUES (:appro, :bid, :q, :q, :pu, :m)"),
                          {{"appro", appro},
                           {"bid", *bid},
                           {"q", q},
                           {"pu", nombreOrvik(l, "Prix_unitaire")},
                           {"m", nombreOrvik(l, "Prix_total")}});
                }
                ++r.inseres;
            }
        } catch (const std::exception& e) {
            journal::erreur("OrvikImportService.phaseCommandesFournisseur", e);
            r.erreurs << nom + QStringLiteral(" : ") + erreurOrvik(e);
        }
        c.avancer(faits, total);
    }
    return r;
}

// The sale history's import: the sales wait in a batch, their lines and payments in lots of their own.
struct OrvikImportService::ImportVentes {
    struct Vente {
        QString etiquette;  // the error's prefix
        int numero = 0;     // names the sale to the batches' failures
        // The values stand in the order of colonnesFolio. Position 6 is the creation time, and the
        // code below tests it by that number, so a column inserted before it means changing those
        // tests too.
        QList<SqlValeur> folio;
        QList<QJsonValue> lignes;
        double paiement = 0;  // > 0: one payment row
    };

    ImportVentes(OrvikImportService& service, Contexte& contexte, bool verifie, int lot, qint64 pas)
        : s(service), c(contexte), verifier(verifie), taille(lot), pasIds(pas) {}

    OrvikImportService& s;
    Contexte& c;
    const bool verifier;
    // How many sales may wait before they are written. With 1, each sale is written as soon as it
    // is added, which the re-import's duplicate test needs.
    const int taille;
    const qint64 pasIds;  // between the ids of one multi-row insert
    ImportResult r;
    // Sales in this list are already counted in r.inseres, so whatever empties it must either
    // write a sale or take its count back.
    QList<Vente> enAttente;
    // A sale counted as inserted whose line or payment the server then refuses is an error, not an
    // insert: its prefix by number, and whether it has been taken back already.
    QHash<int, QString> prefixes;
    QSet<int> reprises;
    int numeros = 0;
    const QStringList colonnesFolio{QStringLiteral("client_id"),    QStringLiteral("client_nom_cache"),
                                    QStringLiteral("statut"),       QStringLiteral("montant_total"),
                                    QStringLiteral("montant_paye"), QStringLiteral("mode_paiement"),
                                    QStringLiteral("created_at")};
    // Members are initialised in the order they are declared, so c has to stay above the two lots,
    // which read its connection. Their callbacks also hold the address of this object, so it must
    // stay where it was built: a copy or a move would leave them reporting to the old one.
    orvik::Lot lotLignes{c.cx,
                         QStringLiteral("folio_lignes"),
                         {QStringLiteral("folio_id"), QStringLiteral("boisson_id"), QStringLiteral("type"),
                          QStringLiteral("description"), QStringLiteral("quantite"), QStringLiteral("prix_unitaire"),
                          QStringLiteral("montant")},
                         echecSuite(),
                         1000};
    orvik::Lot lotPaiements{c.cx,
                            QStringLiteral("paiements"),
                            {QStringLiteral("folio_id"), QStringLiteral("montant"), QStringLiteral("montant_paye"),
                             QStringLiteral("mode_reglement")},
                            echecSuite(),
                            1000};

    // The lots label their rows with the sale's number and not its prefix, because two orphan
    // lines of the same product share a prefix. If three lines of sale 5 are refused, three errors
    // are reported but the count of inserted sales drops by one.
    orvik::Lot::Echec echecSuite() {
        return [this](const QString& numero, const QString& err) {
            const int n = numero.toInt();
            r.erreurs << prefixes.value(n) + QStringLiteral(" : ") + err;
            if (!reprises.contains(n)) {
                reprises.insert(n);
                --r.inseres;
            }
        };
    }

    // Queues what belongs to a sale once its folio has an id. Lines without a designation or with
    // an unknown product are dropped, while the folio keeps the total of its head, so the stored
    // lines may add up to less than the sale.
    void suite(const Vente& v, qint64 folio) {
        const QString numero = QString::number(v.numero);
        for (const auto& l : v.lignes) {
            const QString designation = texteOrvik(l, "Désignation");
            if (designation.isEmpty()) continue;
            const auto bid = s._produitIdParNom(c, designation);
            if (!bid) continue;
            lotLignes.ajouter({folio, *bid, QStringLiteral("boisson"), designation, nombreOrvik(l, "Quantité"),
                               nombreOrvik(l, "Prix_unitaire"), nombreOrvik(l, "Prix_total")},
                              numero);
        }
        // Orphan lines arrive with a payment of 0 and so create no payment row; a sale with a head
        // whose total is above zero gets one payment for the whole amount.
        if (v.paiement > 0) lotPaiements.ajouter({folio, v.paiement, v.paiement, QStringLiteral("cash")}, numero);
    }

    void insererUne(const Vente& v) {
        QStringList colonnes, noms;
        SqlParams p;
        for (int k = 0; k < colonnesFolio.size(); ++k) {
            // Skipping the column also skips its name and its parameter, so the three stay
            // matched. A dated sale binds c0 to c6 and an undated one c0 to c5.
            if (k == 6 && v.folio.at(k).estNull()) continue;  // a missing date keeps the column's default
            colonnes << colonnesFolio.at(k);
            noms << QStringLiteral(":c%1").arg(k);
            p.insert(QStringLiteral("c%1").arg(k), v.folio.at(k));
        }
        const QString requete = QStringLiteral("INSERT INTO folios (") + colonnes.join(QStringLiteral(", ")) +
                                QStringLiteral(") VALUES (") + noms.join(QStringLiteral(", ")) + QLatin1Char(')');
        suite(v, qint64(c.sql(requete, p).dernierId));
    }

    // The sales waiting were counted as inserted; one that fails is taken back as an error.
    void vider() {
        if (enAttente.isEmpty()) return;
        bool enBloc = enAttente.size() > 1;
        // One undated sale sends the whole batch to the single inserts: the multi-row statement
        // names created_at for all its rows, and that sale needs the column left out.
        for (const auto& v : enAttente)
            if (v.folio.at(6).estNull()) enBloc = false;
        if (enBloc) {
            QStringList tuples;
            SqlParams p;
            for (qsizetype i = 0; i < enAttente.size(); ++i) {
                QStringList noms;
                for (int k = 0; k < colonnesFolio.size(); ++k) {
                    // Each value gets its own name from the sale's place and the column's: the
                    // third sale's status is f2_2. A full batch of 300 sales binds 300 times 7, or
                    // 2100, values.
                    const QString n = QStringLiteral("f%1_%2").arg(i).arg(k);
                    p.insert(n, enAttente.at(i).folio.at(k));
                    noms << QLatin1Char(':') + n;
                }
                tuples << QLatin1Char('(') + noms.join(QStringLiteral(", ")) + QLatin1Char(')');
            }
            std::optional<qint64> premier;
            try {
                premier =
                    qint64(c.sql(QStringLiteral("INSERT INTO folios (") + colonnesFolio.join(QStringLiteral(", ")) +
                                     QStringLiteral(") VALUES ") + tuples.join(QStringLiteral(", ")),
                                 p)
                               .dernierId);
            } catch (const DbErreur& e) {
                // If the server may have carried out the INSERT before the error, trying again one
                // by one could store the sales twice, so the error goes up. Otherwise `premier`
                // stays empty and control falls through to the single inserts.
                if (e.peutAvoirPrisEffet()) throw;  // one by one below, each failure named by its sale
            }
            // Outside the guard: the folios are written, a failure below must not write them again.
            if (premier) {
                // For a multi-row INSERT, MySQL reports the id of the first row; the others follow
                // by the server's step. With a first id of 101 and a step of 2, the third sale is
                // 101 + 2 × 2 = 105. This holds only because batches are used when the ids are
                // consecutive.
                for (qsizetype i = 0; i < enAttente.size(); ++i) suite(enAttente.at(i), *premier + i * pasIds);
                enAttente.clear();
                return;
            }
        }
        for (const auto& v : enAttente) {
            try {
                insererUne(v);
            } catch (const std::exception& e) {
                journal::erreur("OrvikImportService.phaseHistoriqueVentes", e);
                // A lot may already have taken this sale back while its lines were being queued,
                // so the set is checked here as well. Without that, one failing sale could lower
                // the count twice.
                if (!reprises.contains(v.numero)) {
                    reprises.insert(v.numero);
                    --r.inseres;
                }
                r.erreurs << v.etiquette + QStringLiteral(" : ") + erreurOrvik(e);
            }
        }
        enAttente.clear();
    }

    // A sale with its head and its lines: skipped when a re-import finds it already there.
    void ajouterVente(const QString& id, const QJsonValue& entete, const QList<QJsonValue>& lignesVente) {
        try {
            const QString nomClient = texteOrvik(entete, "NomClient");
            std::optional<qint64> client;
            // The client is looked up but not created. When the name is unknown, the folio has no
            // client id and keeps the name in client_nom_cache; when it is known, the id is stored
            // and the cached name left empty.
            if (!nomClient.isEmpty()) client = s._clientIdSiExiste(c, nomClient);
            const auto date = OrvikImportService::_parseDateHeureUS(texteOrvik(entete, "DateOperation"),
                                                                    texteOrvik(entete, "HeureOperation"));
            const double totalVente = nombreOrvik(entete, "TotalPaiement");
            // On a re-import a sale is recognised by its time, its total, the amount paid and the
            // payment mode. The client is not part of the test.
            if (verifier &&
                !c.sql(QStringLiteral("SELECT 1 FROM folios WHERE created_at = :created AND montant_total "
                                      "= :total AND montant_paye = :paye AND mode_paiement = :mode LIMIT 1"),
                       {{"created", ouNulOrvik(date)}, {"total", totalVente}, {"paye", totalVente}, {"mode", "cash"}})
                     .vide()) {
                ++r.ignores;
            } else {
                // The number is raised before it is used, so sales are numbered from 1 and 0 stays
                // the value of a sale that was never registered. The prefix must be known before
                // the sale is written, as a refused line asks for it.
                prefixes.insert(++numeros, id);
                enAttente.append(
                    {id,
                     numeros,
                     {client, !nomClient.isEmpty() && !client ? SqlValeur(nomClient) : SqlValeur(),
                      QStringLiteral("ferme"), totalVente, totalVente, QStringLiteral("cash"), ouNulOrvik(date)},
                     lignesVente,
                     totalVente});
                ++r.inseres;
                if (enAttente.size() >= taille) vider();
            }
        } catch (const std::exception& e) {
            journal::erreur("OrvikImportService.phaseHistoriqueVentes", e);
            r.erreurs << id + QStringLiteral(" : ") + erreurOrvik(e);
        }
    }

    // A line whose sale has no head: a sale of its own, on its day.
    void ajouterLigneOrpheline(const QJsonValue& l) {
        const QString designation = texteOrvik(l, "Désignation");
        try {
            const auto bid = designation.isEmpty() ? std::nullopt : s._produitIdParNom(c, designation);
            const double montant = nombreOrvik(l, "Prix_total");
            const auto jour = OrvikImportService::_parseDateUS(texteOrvik(l, "Date_vente"));
            const std::optional<QString> date =
                jour ? std::optional<QString>(*jour + QStringLiteral(" 00:00:00")) : std::nullopt;
            // The folios go first because writing them is what queues their lines; emptying the
            // lots beforehand would leave the newest lines waiting and invisible to the test
            // below.
            if (verifier && bid) {
                // The test reads the lines: those still waiting in the batch must be written.
                vider();
                lotLignes.vider();
            }
            if (!bid) {
                ++r.ignores;
            } else if (verifier &&
                       !c.sql(QStringLiteral("SELECT 1 FROM folios f JOIN folio_lignes fl ON fl.folio_id = f.id "
                                             "WHERE f.created_at = :created AND fl.boisson_id = :bid AND "
                                             "fl.quantite = :qte AND fl.montant = :montant LIMIT 1"),
                              {{"created", ouNulOrvik(date)},
                               {"bid", *bid},
                               {"qte", nombreOrvik(l, "Quantité")},
                               {"montant", montant}})
                            .vide()) {
                ++r.ignores;
            } else {
                const QString prefixe = QStringLiteral("ligne orpheline (") + designation + QLatin1Char(')');
                prefixes.insert(++numeros, prefixe);
                // The line's price becomes both the total and the amount paid of a closed sale
                // without a client, dated at midnight of its day since the line has no hour.
                enAttente.append({prefixe,
                                  numeros,
                                  {SqlValeur(), SqlValeur(), QStringLiteral("ferme"), montant, montant,
                                   QStringLiteral("cash"), ouNulOrvik(date)},
                                  {l},
                                  0});
                ++r.inseres;
                if (enAttente.size() >= taille) vider();
            }
        } catch (const std::exception& e) {
            journal::erreur("OrvikImportService.phaseHistoriqueVentes", e);
            r.erreurs << QStringLiteral("ligne orpheline (") + designation + QStringLiteral(") : ") + erreurOrvik(e);
        }
    }
};

ImportResult OrvikImportService::phaseHistoriqueVentes(Contexte& c, const QJsonValue& entetes,
                                                       const QJsonValue& lignes) {
    if ((entetes.isUndefined() || entetes.isNull()) && (lignes.isUndefined() || lignes.isNull())) return {};
    const GroupesOrvik ent = grouperOrvik(_toList(entetes), "IdOperation", false);
    const GroupesOrvik lig = grouperOrvik(_toList(lignes), "IdOperation", true);
    int total = 0;
    for (const auto& g : lig.parId) total += int(g.size());
    c.avancer(0, total);
    // The probe asks for any folio at all, so sales made in the application also put the import in
    // its slower mode, where each sale is tested.
    const bool verifier = !_tableVide(c, QStringLiteral("folios"));
    const BlocIdsOrvik bloc = lireBlocIdsOrvik(c.cx);
    // A fresh database takes the sales in batches; a re-import tests each sale against what came before.
    const int taille = verifier || !bloc.consecutifs ? 1 : 300;
    ImportVentes import(*this, c, verifier, taille, bloc.pas);

    int faits = 0;
    QSet<QString> apparies;
    for (const QString& id : ent.ordre) {
        const auto& h = ent.parId.value(id);
        // As with the withdrawals, an id needs exactly one head and at least one line to count as
        // paired; otherwise its lines are taken up by the orphans' pass, one sale per line.
        if (h.size() != 1 || !lig.parId.contains(id)) continue;
        if (c.annule()) break;
        apparies.insert(id);
        const auto& lignesVente = lig.parId.value(id);
        import.ajouterVente(id, h.first(), lignesVente);
        // Progress counts lines, so a sale with 12 lines moves it by 12 at once.
        faits += int(lignesVente.size());
        c.avancer(faits, total);
    }
    if (!c.annule()) {
        for (const QString& id : lig.ordre) {
            if (apparies.contains(id)) continue;
            for (const auto& l : lig.parId.value(id)) {
                if (c.annule()) break;
                ++faits;
                import.ajouterLigneOrpheline(l);
                c.avancer(faits, total);
            }
            // The break inside the inner loop leaves only that sale's lines, so the cancel is
            // tested again to leave the outer loop.
            if (c.annule()) break;
        }
    }
    import.vider();
    import.lotLignes.vider();
    import.lotPaiements.vider();
    // The three flushes above also run after a cancel, because the sales still waiting have been
    // counted as inserted. The folios go before the two lots, which they feed, and the result is
    // read last since a refusal in a lot still changes it.
    return import.r;
}

ImportResult OrvikImportService::phaseConsignations(Contexte& c, const QJsonValue& entetes, const QJsonValue& lignes,
                                                    const QJsonValue& actives, const QJsonValue& deconsignations) {
    if (entetes.isUndefined() || entetes.isNull()) return {};
    const QJsonArray liste = _toList(entetes);
    // Lines without an id can be dropped at once: a head with an empty id is ignored below, so
    // nothing could ever claim them.
    const GroupesOrvik lig = grouperOrvik(_toList(lignes), "IdOperation", false);
    // An id present in the list of active consignations means the goods are still held. The state
    // is known for the consignation as a whole, so all its lines share it.
    QSet<QString> tenues;
    for (const auto& a : _toList(actives)) {
        const QString id = texteOrvik(a, "IdOperation");
        if (!id.isEmpty()) tenues.insert(id);
    }
    // If a consignation has several withdrawal records, the last one read wins, and its operator
    // and date serve for all the lines.
    QHash<QString, QJsonValue> retraits;
    for (const auto& d : _toList(deconsignations)) {
        const QString id = texteOrvik(d, "IdOperation");
        if (!id.isEmpty()) retraits.insert(id, d);
    }
    ImportResult r;
    const int total = int(liste.size());
    c.avancer(0, total);
    const bool verifier =
        !_tableVide(c, QStringLiteral("avoirs_boissons_consignations WHERE notes LIKE 'Import TOLVANE%'"));
    int faits = 0;
    for (const auto& h : liste) {
        if (c.annule()) break;
        ++faits;
        const QString id = texteOrvik(h, "IdOperation");
        // A head without lines is ignored instead of being stored as an empty consignation.
        if (id.isEmpty() || !lig.parId.contains(id)) {
            ++r.ignores;
            c.avancer(faits, total);
            continue;
        }
        try {
            // The reference is compared with the end of the notes, as for the till closings, and
            // _ajouterConsignation in turn writes it as the last part. The two places have to
            // agree.
            const QString ref = QStringLiteral("TOLVANE-CONS-") + id;
            if (verifier &&
                !c.sql(QStringLiteral("SELECT 1 FROM avoirs_boissons_consignations WHERE notes LIKE "
                                      "'Import TOLVANE%' AND RIGHT(notes, CHAR_LENGTH(:ref)) = :ref LIMIT 1"),
                       {{"ref", ref}})
                     .vide()) {
                ++r.ignores;
            } else {
                const auto retrait = retraits.constFind(id);
                _ajouterConsignation(c, h, ref, lig.parId.value(id), tenues.contains(id),
                                     retrait != retraits.constEnd() ? std::optional(*retrait) : std::nullopt);
                ++r.inseres;
            }
        } catch (const std::exception& e) {
            journal::erreur("OrvikImportService.phaseConsignations", e);
            r.erreurs << QStringLiteral("IdOperation ") + id + QStringLiteral(" : ") + erreurOrvik(e);
        }
        c.avancer(faits, total);
    }
    return r;
}

// The consignation's head, then each of its lines: still held (set aside in stock) or withdrawn.
void OrvikImportService::_ajouterConsignation(Contexte& c, const QJsonValue& h, const QString& ref,
                                              const QList<QJsonValue>& lignes, bool tenue,
                                              const std::optional<QJsonValue>& retrait) {
    QStringList notes{kMarqueOrvik};
    const QString operateur = texteOrvik(h, "Operateur");
    if (!operateur.isEmpty()) notes << QStringLiteral("Opérateur: ") + operateur;
    notes << QStringLiteral("Réf. import: ") + ref;
    const QString nomClient = texteOrvik(h, "NomClient");
    const auto date = _parseDateHeureUS(texteOrvik(h, "DateOperation"), texteOrvik(h, "HeureOperation"));
    // One parameter set serves both INSERTs below, which differ only in naming created_at or
    // leaving it to its default.
    const SqlParams p{{"nom", nomClient.isEmpty() ? QStringLiteral("Ordinaire") : nomClient},
                      {"notes", notes.join(QStringLiteral(" — "))},
                      {"created", ouNulOrvik(date)}};
    const qint64 cons =
        date ? qint64(c.sql(QStringLiteral("INSERT INTO avoirs_boissons_consignations (client_nom, notes, "
                                           "created_at) VALUES (:nom, :notes, :created)"),
                            p)
                          .dernierId)
             : qint64(c.sql(QStringLiteral("INSERT INTO avoirs_boissons_consignations (client_nom, notes) "
                                           "VALUES (:nom, :notes)"),
                            p)
                          .dernierId);
    std::optional<QString> agent, dateRetrait;
    if (retrait) {
        const QString a = texteOrvik(*retrait, "Operateur");
        if (!a.isEmpty()) agent = a;
        dateRetrait = _parseDateHeureUS(texteOrvik(*retrait, "DateOperation"), texteOrvik(*retrait, "HeureOperation"));
    }
    // Without a withdrawal date the consignation's own date is used, so the consumption lands in
    // the old history. It stays empty only when both are unknown, and the column's default then
    // applies.
    if (!dateRetrait) dateRetrait = date;
    for (const auto& l : lignes) _ajouterLigneConsignation(c, l, cons, date, tenue, agent, dateRetrait);
}

void OrvikImportService::_ajouterLigneConsignation(Contexte& c, const QJsonValue& l, qint64 cons,
                                                   const std::optional<QString>& date, bool tenue,
                                                   const std::optional<QString>& agent,
                                                   const std::optional<QString>& dateRetrait) {
    const QString designation = texteOrvik(l, "Désignation");
    const double q = nombreOrvik(l, "Quantité");
    // A quantity of zero or less would create an empty line or lower the reserved stock further
    // down, so such lines are left out, like those without a designation.
    if (designation.isEmpty() || q <= 0) return;
    const auto bid = _produitIdParNom(c, designation);
    if (!bid) return;
    // The consumed quantity encodes the state: for 6 units it is 0 while they are held and 6 once
    // they are withdrawn. The branches at the end must agree with it, since a withdrawn line also
    // needs a consumption row for the same 6.
    const SqlParams pl{{"cons", cons},
                       {"bid", *bid},
                       {"q", q},
                       {"pu", nombreOrvik(l, "Prix_unitaire")},
                       {"conso", tenue ? 0.0 : q},
                       {"created", ouNulOrvik(date)}};
    const qint64 ab = date ? qint64(c.sql(QStringLiteral("INSERT INTO avoirs_boissons (consignation_id, boisson_id, "
                                                         "quantite, prix_unitaire, quantite_consommee, created_at) "
                                                         "VALUES (:cons, :bid, :q, :pu, :conso, :created)"),
                                          pl)
                                        .dernierId)
                           : qint64(c.sql(QStringLiteral("INSERT INTO avoirs_boissons (consignation_id, boisson_id, "
                                                         "quantite, prix_unitaire, quantite_consommee) VALUES "
                                                         "(:cons, :bid, :q, :pu, :conso)"),
                                          pl)
                                        .dernierId);
    if (tenue) {
        // A held line adds its quantity to the product's reserve and writes no consumption. A
        // withdrawn line does the opposite and leaves the product untouched, as its goods are no
        // longer set aside.
        c.sql(QStringLiteral("UPDATE tarifs SET stock_reserve = stock_reserve + :qte WHERE id = :id"),
              {{"qte", q}, {"id", *bid}});
    } else if (dateRetrait) {
        c.sql(QStringLiteral("INSERT INTO avoirs_boissons_consommations (avoir_boisson_id, quantite, "
                             "type, agent_texte, created_at) VALUES (:ab, :q, 'retrait', :agent, :d)"),
              {{"ab", ab}, {"q", q}, {"agent", ouNulOrvik(agent)}, {"d", *dateRetrait}});
    } else {
        // Reached when neither the withdrawal nor the consignation has a usable date. The agent
        // may be empty as well, if no withdrawal record was found or it names no operator.
        c.sql(QStringLiteral("INSERT INTO avoirs_boissons_consommations (avoir_boisson_id, quantite, "
                             "type, agent_texte) VALUES (:ab, :q, 'retrait', :agent)"),
              {{"ab", ab}, {"q", q}, {"agent", ouNulOrvik(agent)}});
    }
}
