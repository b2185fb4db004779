/*
 * Runs the legacy import in two steps: a helper process turns the old file into one JSON document,
 * which is checked and counted, then that document is written to the shop database phase by phase
 * in a single transaction. The run's connection, its state and the two stop flags are shared
 * between the run's thread and the callers that cancel or abandon it, with a mutex deciding who
 * ends the transaction. A cancelled run leaves its connection open until it is kept or discarded,
 * and no new run can start before that.
 */
#include "services/orvik/orvik_import_service.h"

#include "platform/journal.h"
#include "platform/mysql_connexion.h"
#include "platform/racine.h"
#include "services/commun/database_service.h"
#include "services/commun/droits_session.h"
#include "services/orvik/orvik_contexte.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Strict UTF-8: a malformed byte is an error of the analysis, never a replacement character.
QString utf8Strict(const QByteArray& octets, const char* flux) {
    // Stateless makes a sequence cut off at the end of the bytes an error too, instead of
    // something kept for a next call.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Storing the result in a QString is what runs the decoding, so the error flag can be read
    // only after this line.
    QString texte = d.decode(octets);
    if (d.hasError())
        throw ErreurMetier(
            QStringLiteral("La sortie du lecteur (%1) n'est pas en UTF-8 valide.").arg(QLatin1String(flux)));
    return texte;
}

// Turns the reader's error text into a message for the user. The tests run in order and the first
// match wins, so a text that mentions both a password and a provider is reported as a wrong
// password.
QString messageEchecLecteur(const QString& erreurs, const QString& chemin) {
    const QString bas = erreurs.toLower();
    auto contient = [&](std::initializer_list<const char*> mots) {
        for (const char* m : mots)
            if (bas.contains(QLatin1String(m))) return true;
        return false;
    };
    if (contient({"password", "mot de passe"})) return QStringLiteral("Mot de passe incorrect.");
    if (erreurs.contains(QLatin1String("trouve pas")) ||
        contient({"cannot find path", "no such file", "is not a valid path", "path name is spelled"}))
        return QStringLiteral("Fichier .accdb introuvable.\nVérifiez le chemin : ") + chemin;
    // An exception named OleDbException contains "oledb" itself; without the exclusion, such an
    // error would be reported as a missing driver.
    if (contient({"ace", "oledb", "provider"}) && !bas.contains(QLatin1String("oledbexception")))
        return QStringLiteral(
            "Driver ACE OLEDB 32-bit non installé.\nInstallez \"Microsoft Access Database Engine "
            "2016 Redistributable (32-bit)\".");
    return QStringLiteral("Erreur lecture :\n") + erreurs;
}

// "10 min", "2 s".
QString duree(std::chrono::milliseconds d) {
    // Anything under a second shows as "1 s". Whole minutes show as minutes, the rest as seconds:
    // 600 s gives "10 min", 90 s gives "90 s".
    const qint64 s = std::max<qint64>(1, qint64(std::chrono::duration_cast<std::chrono::seconds>(d).count()));
    return s % 60 == 0 ? QStringLiteral("%1 min").arg(s / 60) : QStringLiteral("%1 s").arg(s);
}

// "512 Mo", "64 Ko".
QString taille(qint64 octets) {
    // Whole units, rounded down: 1.5 MB shows as "1 Mo". Below 1 KB the text still says "1 Ko".
    if (octets >= 1024 * 1024) return QStringLiteral("%1 Mo").arg(octets / (1024 * 1024));
    return QStringLiteral("%1 Ko").arg(std::max<qint64>(1, octets / 1024));
}

// The reader's error text is only ever shown: a screenful is plenty.
constexpr qint64 kErreursLecteurMax = 1024 * 1024;

// MySQL lock names are shared by the whole server, so the database name is part of this one: two
// shops on the same server do not block each other.
const QString kVerrouImport = QStringLiteral("CONCAT('tolvane_import_orvik.', DATABASE())");

// The lock goes with the connection too, but the server notices a closed connection a moment later:
// released here, another post may start as soon as this run has ended.
void libererVerrou(MysqlConnexion& c) {
    // A failure here is only logged: the callers have already ended the transaction, or tried to,
    // and closing the connection frees the lock anyway.
    try {
        c.executer(QStringLiteral("DO RELEASE_LOCK(") + kVerrouImport + QLatin1Char(')'));
    } catch (const std::exception& e) {
        journal::erreur("OrvikImportService.libererVerrou", e);
    }
}

}  // namespace

// ------------------------------------------------------------------------------------------ records

OrvikImportOptions OrvikImportOptions::tous(bool v) {
    OrvikImportOptions o;
    // Goes through the phase table's member pointers, so a switch missing from that table would
    // keep its default value.
    for (const auto& p : phasesOrvik()) o.*(p.option) = v;
    return o;
}

bool OrvikImportOptions::toutCoche() const {
    for (const auto& p : phasesOrvik())
        if (!(this->*(p.option))) return false;
    return true;
}

int OrvikImportResult::totalInseres() const {
    int n = 0;
    for (const auto& [libelle, r] : parPhase) n += r.inseres;
    return n;
}

int OrvikImportResult::totalIgnores() const {
    int n = 0;
    for (const auto& [libelle, r] : parPhase) n += r.ignores;
    return n;
}

const QList<PhaseOrvik>& phasesOrvik() {
    using O = OrvikImportOptions;
    // The order matters twice: it is the order of execution, and `_executerPhases` pairs each
    // entry with its own list by index. Add, remove or move a phase in both places, or a phase
    // would run under another one's switch and label.
    static const QList<PhaseOrvik> phases{
        {QStringLiteral("Catégories"), &O::categories},
        {QStringLiteral("Fournisseurs"), &O::fournisseurs},
        {QStringLiteral("Clients"), &O::clients},
        {QStringLiteral("Produits"), &O::produits},
        {QStringLiteral("Crédits clients"), &O::creditsClients},
        {QStringLiteral("Dettes fournisseurs"), &O::creditsFournisseurs},
        {QStringLiteral("Avoirs clients"), &O::avoirs},
        {QStringLiteral("Dépenses"), &O::depenses},
        {QStringLiteral("Retraits défectueux"), &O::retraitsDefectueux},
        {QStringLiteral("Commandes fournisseur"), &O::commandesFournisseur},
        {QStringLiteral("Corrections de stock"), &O::correctionsStock},
        {QStringLiteral("Historique de vente"), &O::historiqueVentes},
        {QStringLiteral("Remboursements clients"), &O::remboursementsClients},
        {QStringLiteral("Remboursements fournisseurs"), &O::remboursementsFournisseurs},
        {QStringLiteral("Arrêts de caisse"), &O::arretsCaisse},
        {QStringLiteral("Serveurs"), &O::serveurs},
        {QStringLiteral("Personnel"), &O::personnel},
        {QStringLiteral("Utilisateurs"), &O::utilisateurs},
        {QStringLiteral("Consignations"), &O::consignations},
    };
    return phases;
}

// ------------------------------------------------------------------------------------------ set-up

QString OrvikImportService::assistantParDefaut() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/tolvane-orvik");
}

QString OrvikImportService::fichierMotDePasseParDefaut() {
    return racine::config() + QStringLiteral("/orvik_mot_de_passe");
}

void OrvikImportService::enregistrerMotDePasse(const QString& base64, const QString& fichier) {
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed write
    // leaves the previous password file in place.
    QSaveFile f(fichier);
    if (!f.open(QIODevice::WriteOnly))
        throw ErreurMetier(QStringLiteral("Mot de passe de la base TOLVANE non enregistré."));
    // Set before the first byte is written, so the text does not wait for the commit to have its
    // access narrowed.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    f.write(base64.trimmed().toLatin1() + '\n');
    // A write that failed earlier also makes commit fail, which is why the result of write is not
    // tested by itself.
    if (!f.commit()) throw ErreurMetier(QStringLiteral("Mot de passe de la base TOLVANE non enregistré."));
    // Applied again on the final path, once the commit has put the file there.
    QFile::setPermissions(fichier, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

OrvikImportService::OrvikImportService(DatabaseService& db, const SessionUtilisateur& session, QString assistant,
                                       QString fichierMotDePasse)
    : _db(db), _session(session), _assistant(std::move(assistant)), _fichierMotDePasse(std::move(fichierMotDePasse)) {}

OrvikImportService::~OrvikImportService() {
    std::lock_guard l(_mutex);
    if (_connexion) _connexion->fermer();  // the server rolls back what was left open
}

// No file: a file without password.
QString OrvikImportService::motDePasse() const {
    QFile f(_fichierMotDePasse);
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly)) throw ErreurMetier(QStringLiteral("Mot de passe de la base TOLVANE illisible."));
    // The trim removes the newline that `enregistrerMotDePasse` adds; the strict decoding below
    // would reject it.
    const QByteArray base = f.readAll().trimmed();
    const auto decode = QByteArray::fromBase64Encoding(base, QByteArray::AbortOnBase64DecodingErrors);
    if (!decode) throw ErreurMetier(QStringLiteral("Mot de passe de la base TOLVANE mal formé (Base64 attendu)."));
    return utf8Strict(*decode, "mot de passe");
}

// ------------------------------------------------------------------------------------------ analysis

ResultatAnalyse OrvikImportService::analyser(const QString& chemin) {
    ResultatAnalyse r;
    try {
        const QString mdp = motDePasse();
        QProcess p;
        p.setProgram(_assistant);
        p.setArguments({QStringLiteral("-DbPath"), chemin});
        p.start(QIODevice::ReadWrite);
        if (!p.waitForStarted(-1))
            throw ErreurMetier(QStringLiteral("Lecteur de base TOLVANE impossible à lancer : ") + p.errorString());
        // One line holds the password; without a password the reader still gets an empty line.
        // Closing the channel afterwards tells it that no more input will come.
        p.write(mdp.toUtf8() + '\n');
        p.waitForBytesWritten(-1);
        p.closeWriteChannel();
        // Read while it runs: a large document must not fill the pipe. A file that keeps the reader
        // busy past the time limit, or makes it write more than the size limit, is given up, the
        // reader stopped.
        QByteArray sortie, erreurs;
        // The time limit starts here, after the launch and the sending of the password, and covers
        // only the reading.
        const QDeadlineTimer limite(_delaiLecteur);
        const auto abandonner = [&](const QString& journalise, const QString& raison) {
            // Killed, then waited for, so that the process has really ended before `p` is
            // destroyed on return.
            p.kill();
            p.waitForFinished(-1);
            journal::ecrire(QStringLiteral("[Orvik] reader stopped ") + journalise);
            r.erreur = QStringLiteral("Lecture abandonnée : ") + raison +
                       QStringLiteral(" Le fichier est peut-être endommagé.");
        };
        for (;;) {
            // Waits in slices of 1 to 100 ms: with 40 ms left it waits 40, so the limit is not
            // overshot by a full slice. The lower bound also keeps out -1, which Qt takes as no
            // time limit.
            const int attente = int(std::min<qint64>(100, std::max<qint64>(1, limite.remainingTime())));
            // Woken by each piece of the document, so that what is held stays near the limit.
            if (!p.waitForReadyRead(attente) && p.state() != QProcess::NotRunning) p.waitForFinished(attente);
            // Both channels are emptied before the state is tested, so the last output of a reader
            // that has just ended is collected before the loop is left.
            sortie += p.readAllStandardOutput();
            erreurs += p.readAllStandardError();
            // Each channel has its own limit, and output of exactly the limit is still accepted.
            if (sortie.size() > _sortieLecteurMax || erreurs.size() > kErreursLecteurMax) {
                abandonner(
                    QStringLiteral("past %1 bytes of output").arg(_sortieLecteurMax),
                    QStringLiteral("le lecteur de base TOLVANE a rendu plus de %1.")
                        .arg(taille(sortie.size() > _sortieLecteurMax ? _sortieLecteurMax : kErreursLecteurMax)));
                return r;
            }
            // Tested before the deadline: a reader that has ended by the time the limit expires
            // still counts as finished.
            if (p.state() == QProcess::NotRunning) break;
            if (limite.hasExpired()) {
                abandonner(
                    QStringLiteral("after %1 ms").arg(_delaiLecteur.count()),
                    QStringLiteral("le lecteur de base TOLVANE n'a pas terminé en %1.").arg(duree(_delaiLecteur)));
                return r;
            }
        }
        // After a crash the exit code means nothing, so -1 sends the run to the failure branch
        // below.
        const int code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        const QString texteSortie = utf8Strict(sortie, "stdout").trimmed();
        const QString texteErreurs = utf8Strict(erreurs, "stderr").trimmed();

        if (code != 0) {
            journal::ecrire(QStringLiteral("[Orvik] PS stderr: ") + texteErreurs);
            r.erreur = messageEchecLecteur(texteErreurs, chemin);
            return r;
        }
        // Text printed before the document is skipped: with `WARN x {"a":1}` parsing starts at
        // index 7. Text after the closing brace stays and makes the parse fail.
        const qsizetype debut = texteSortie.indexOf(QLatin1Char('{'));
        if (debut < 0) {
            r.erreur = QStringLiteral("Aucune donnée retournée.");
            return r;
        }
        QJsonParseError e{};
        const QJsonDocument doc = QJsonDocument::fromJson(texteSortie.mid(debut).toUtf8(), &e);
        if (e.error != QJsonParseError::NoError)
            throw ErreurMetier(QStringLiteral("Document du lecteur illisible : ") + e.errorString());
        if (!doc.isObject()) throw ErreurMetier(QStringLiteral("Document du lecteur illisible : objet JSON attendu."));
        const QJsonObject o = doc.object();
        // The reader can end normally and still refuse the file: `probleme` is then true and
        // `erreurs` holds the reasons. `_toList` lets a single reason come without its list.
        if (o.value(QStringLiteral("probleme")).toBool()) {
            const QJsonArray liste = _toList(o.value(QStringLiteral("erreurs")));
            QStringList puces;
            for (const auto& v : liste) puces << QStringLiteral("• ") + v.toString();
            r.erreur = QStringLiteral("Fichier incompatible — ") + QString::number(liste.size()) +
                       QStringLiteral(" problème(s) détecté(s) :\n") + puces.join(QLatin1Char('\n')) +
                       QStringLiteral("\n\nCorrigez le fichier source puis relancez l'analyse.");
            return r;
        }
        r.analyse = compter(o);
    } catch (const std::exception& e) {
        journal::erreur("OrvikImportService.analyser", e);
        // Keeps the rule that exactly one of the two fields is set.
        r.analyse.reset();
        r.erreur = texteErreur(e);
    }
    return r;
}

// Counts what the document holds without touching the database. A set that is missing counts as 0,
// since `_len` goes through `_toList`.
OrvikAnalyse OrvikImportService::compter(const QJsonObject& d) {
    auto n = [&](const char* cle) { return _len(d.value(QLatin1String(cle))); };
    OrvikAnalyse a;
    a.nbFamilles = n("familles");
    a.nbProduits = n("tarifs");
    a.nbClients = n("clients");
    a.nbFournisseurs = n("fournisseurs");
    a.nbCreditsClients = n("credits_clients");
    a.nbCreditsFournisseurs = n("credits_fournisseurs");
    a.nbAvoirs = n("avoirs");
    a.nbDepenses = n("depenses_caisse") + n("depenses_comptables");
    a.nbRetraitsDefectueux = n("retraits_def");
    a.nbCommandesFournisseur = n("commandes_fournisseur");
    // Counts the detail rows of the corrections, not their headers.
    a.nbCorrections = n("corrections_detail");
    a.nbVentes = n("operations");
    a.nbRemboursementsClients = n("remboursements_clients");
    a.nbRemboursementsFournisseurs = n("remboursements_fournisseurs");
    a.nbArrets = n("arrets");
    a.nbServeurs = n("serveurs");

    // Consignments are counted by distinct operation, not by row: rows with IdOperation 7, 7 and 9
    // count as 2. Rows without an id are left out.
    QSet<QString> consignations;
    for (const auto& l : _toList(d.value(QStringLiteral("consignations_lignes")))) {
        const QString id = _str(l.toObject().value(QStringLiteral("IdOperation")));
        if (!id.isEmpty()) consignations.insert(id);
    }
    a.nbConsignations = int(consignations.size());
    for (const auto& p : _toList(d.value(QStringLiteral("personnel")))) {
        const QJsonObject o = p.toObject();
        // People without a name are not counted, nor are supervisors, whatever the case of the
        // word.
        if (!_str(o.value(QStringLiteral("Nom_Prenoms"))).isEmpty() &&
            _str(o.value(QStringLiteral("Fonction"))).toLower() != u"superviseur")
            ++a.nbPersonnel;
    }
    for (const auto& u : _toList(d.value(QStringLiteral("utilisateurs"))))
        if (!_str(u.toObject().value(QStringLiteral("UserName"))).isEmpty()) ++a.nbUtilisateurs;
    // The document travels with its counts, so that the caller can hand the same data to
    // `importer`.
    a.donnees = d;
    return a;
}

// ------------------------------------------------------------------------------------------ the run

OrvikImportResult OrvikImportService::importer(const QJsonObject& d, const OrvikImportOptions& options,
                                               const Progression& progression) {
    // Checked before `_commencer` and outside the try block: a refusal is thrown to the caller and
    // leaves no run marked as started.
    droits::exiger(_session, Droit::importTolvane, QStringLiteral("d'importer une base TOLVANE"));
    _commencer();
    OrvikImportResult r;
    if (!_ouvrirConnexion(r)) return r;
    // This reference is valid until `_terminer` or `_annulerApresEchec` resets `_connexion`.
    MysqlConnexion& c = *_connexion;
    try {
        // One run at a time per shop database, whatever post starts it: the server keeps the lock with
        // the run's connection, so a cancelled run waiting for its answer still holds it.
        const DbResultat verrou =
            c.executer(QStringLiteral("SELECT GET_LOCK(") + kVerrouImport + QStringLiteral(", 0) AS pris"));
        // With a timeout of 0 the server answers at once: 1 when the lock is obtained, 0 when
        // another connection holds it, NULL on error. Anything but 1 stops the run before its
        // transaction starts.
        if (verrou.vide() || verrou.lignes.first().texte("pris") != u"1")
            throw ErreurMetier(QStringLiteral("Un import TOLVANE est déjà en cours sur un autre poste."));
        c.executer(QStringLiteral("START TRANSACTION"));
        // The label starts empty and is set before each phase. The context keeps a pointer to `d`
        // and a reference to the cancel flag, so phases see a cancel request while they work.
        Contexte ctx{c, progression, _annulationDemandee, {}, &d};
        _executerPhases(ctx, d, options, r);
        _terminer(c, r);
        return r;
    } catch (const std::exception& e) {
        journal::erreur("OrvikImportService.importer", e);
        _annulerApresEchec(e, r);
        return r;
    }
}

void OrvikImportService::_commencer() {
    {
        std::lock_guard l(_mutex);
        // An open connection without a run in progress is a cancelled run still waiting for its
        // answer; starting another would lose it. Test and set share one lock, so two threads
        // cannot both pass.
        if (_enCours || _connexion) throw ErreurMetier(QStringLiteral("Un import TOLVANE est déjà en cours."));
        _enCours = true;
    }
    // Ids remembered from an earlier run may belong to rows that were rolled back since.
    _cacheProduits.clear();
    _cacheClientsExistants.clear();
    _cacheClients.clear();
    _cacheFournisseurs.clear();
    _cacheCaisses.clear();
    // Clears a cancel left from an earlier run. `_abandon` is not cleared: once abandoned, the
    // service rolls back what it runs.
    _annulationDemandee = false;
}

bool OrvikImportService::_ouvrirConnexion(OrvikImportResult& r) {
    std::unique_ptr<MysqlConnexion> cx;
    try {
        // Connecting can take time, so it is done without the mutex; `abandonner` and
        // `connexionOuverte` are not held up meanwhile.
        cx = _db.nouvelleConnexionDediee();
    } catch (const std::exception& e) {
        journal::erreur("OrvikImportService.importer", e);
        std::lock_guard l(_mutex);
        // Without this reset, `_commencer` would refuse every later attempt.
        _enCours = false;
        r.erreur = texteErreur(e);
        return false;
    }
    std::lock_guard l(_mutex);
    _connexion = std::move(cx);
    return true;
}

void OrvikImportService::_executerPhases(Contexte& ctx, const QJsonObject& d, const OrvikImportOptions& options,
                                         OrvikImportResult& r) {
    // A key missing from the document gives an undefined value, which `_toList` turns into an
    // empty list.
    auto v = [&](const char* cle) { return d.value(QLatin1String(cle)); };
    using Etape = std::function<ImportResult()>;
    // Same order as `phasesOrvik`, entry for entry. The lambdas capture by reference and run only
    // inside this function, so nothing is read from the document for a phase that is switched off.
    const QList<Etape> etapes{
        [&] { return phaseCategories(ctx, v("familles")); },
        [&] { return phaseFournisseurs(ctx, v("fournisseurs")); },
        [&] { return phaseClients(ctx, v("clients")); },
        [&] { return phaseProduits(ctx, v("tarifs")); },
        [&] { return phaseCreditsClients(ctx, v("credits_clients")); },
        [&] { return phaseCreditsFournisseurs(ctx, v("credits_fournisseurs")); },
        [&] { return phaseAvoirs(ctx, v("avoirs")); },
        [&] { return phaseDepenses(ctx, v("depenses_caisse"), v("depenses_comptables")); },
        [&] { return phaseRetraitsDefectueux(ctx, v("retraits_def"), v("defectueux")); },
        [&] { return phaseCommandesFournisseur(ctx, v("commandes_fournisseur"), v("achats")); },
        [&] { return phaseCorrectionsStock(ctx, v("corrections"), v("corrections_detail")); },
        [&] { return phaseHistoriqueVentes(ctx, v("operations"), v("ventes")); },
        [&] { return phaseRemboursementsClients(ctx, v("remboursements_clients")); },
        [&] { return phaseRemboursementsFournisseurs(ctx, v("remboursements_fournisseurs")); },
        [&] { return phaseArretsCaisse(ctx, v("arrets")); },
        [&] { return phaseServeurs(ctx, v("serveurs")); },
        [&] { return phasePersonnel(ctx, v("personnel")); },
        [&] { return phaseUtilisateurs(ctx, v("utilisateurs"), v("niveaux_securite")); },
        [&] {
            return phaseConsignations(ctx, v("consignations"), v("consignations_lignes"), v("consignations_actives"),
                                      v("deconsignations"));
        },
    };
    const auto& phases = phasesOrvik();
    for (int i = 0; i < phases.size(); ++i) {
        // A cancel request skips all the phases that remain. A skipped phase gets no entry in
        // `parPhase`, unlike one that ran and inserted nothing.
        if (!(options.*(phases[i].option)) || _annulationDemandee) continue;
        ctx.libelle = phases[i].libelle;
        r.parPhase.append({phases[i].libelle, etapes[i]()});
    }
}

// A cancelled run keeps its transaction open for the tab's answer; any other is committed, or rolled
// back when the tab went away.
void OrvikImportService::_terminer(MysqlConnexion& c, OrvikImportResult& r) {
    {
        // Under the lock: an abandon either comes first (rolled back here) or finds the waiting
        // connection (rolled back there).
        std::lock_guard l(_mutex);
        // The connection stays in `_connexion` with its transaction and import lock, for
        // `finaliser` to pick up. A request that arrives after the last phase is honoured as well.
        // Clearing `_enCours` is what lets `finaliser` act.
        if (_annulationDemandee && !_abandon) {
            r.annule = true;
            _enCours = false;
            return;
        }
    }
    if (_abandon) {
        c.executer(QStringLiteral("ROLLBACK"));
    } else {
        // If this throws, `importer` catches it and goes through `_annulerApresEchec`, which still
        // finds the connection because it is reset only further down.
        c.executer(QStringLiteral("COMMIT"));
    }
    // Freed after the transaction has ended, so the next run to get the lock starts from its final
    // result.
    libererVerrou(c);
    std::lock_guard l(_mutex);
    _connexion->fermer();
    _connexion.reset();
    _enCours = false;
    r.annule = false;
    if (_abandon) r.erreur = QStringLiteral("Import abandonné : rien n'a été enregistré.");
}

void OrvikImportService::_annulerApresEchec(const std::exception& e, OrvikImportResult& r) {
    // Held to the end, so no other thread sees the connection half closed. `_connexion` must still
    // be set here, which holds for whatever is thrown between the opening and the end of
    // `_terminer`.
    std::lock_guard l(_mutex);
    // A rollback that fails is only logged, so that `r` reports the error that stopped the run and
    // not this one.
    try {
        _connexion->executer(QStringLiteral("ROLLBACK"));
    } catch (const std::exception& retour) {
        // The link is closed below: the server rolls back what it still holds.
        journal::erreur("OrvikImportService.importer", retour);
    }
    libererVerrou(*_connexion);
    _connexion->fermer();
    _connexion.reset();
    _enCours = false;
    // Phases that had finished keep their counts in `parPhase` although their rows were rolled
    // back; a set `erreur` is what tells the two cases apart.
    r.erreur = texteErreur(e);
    r.annule = false;
}

void OrvikImportService::finaliser(const char* instruction) {
    std::unique_ptr<MysqlConnexion> cx;
    {
        std::lock_guard l(_mutex);
        if (_enCours) return;  // a run still going keeps its own connection
        // Taking the connection out under the lock gives it to one caller: if keep and discard
        // arrive together, the second finds nothing and returns. The statement itself then runs
        // without holding the mutex.
        cx = std::move(_connexion);
    }
    if (!cx) return;
    try {
        cx->executer(QLatin1String(instruction));
    } catch (const std::exception& e) {
        journal::erreur("OrvikImportService.finaliser", e);
        // Closed before the error goes on: the server then drops the import lock and whatever was
        // not committed. The member is already empty, so a new run can start.
        cx->fermer();
        throw;
    }
    libererVerrou(*cx);
    cx->fermer();
}

void OrvikImportService::finaliserGarder() { finaliser("COMMIT"); }
void OrvikImportService::finaliserSupprimer() { finaliser("ROLLBACK"); }

void OrvikImportService::abandonner() {
    {
        // Both flags change under the lock, so `_terminer` does not take an abandoned run for one
        // that waits for an answer. The block ends before `finaliserSupprimer`, which locks the
        // same non-recursive mutex and would deadlock.
        std::lock_guard l(_mutex);
        _abandon = true;
        _annulationDemandee = true;
    }
    try {
        // Does nothing while a run is in progress; that run then rolls itself back in `_terminer`.
        finaliserSupprimer();
    } catch (const std::exception& e) {
        // The connection is closed, so the server has rolled back.
        journal::erreur("OrvikImportService.abandonner", e);
    }
}

bool OrvikImportService::connexionOuverte() const {
    std::lock_guard l(_mutex);
    // True during a run as well as for a cancelled one waiting for its answer, so it does not tell
    // the two apart.
    return _connexion != nullptr;
}
