#include "services/donnees/sauvegarde_service.h"

#include "platform/dates_stockage.h"
#include "platform/erreurs.h"
#include "platform/executeur.h"
#include "platform/installation.h"
#include "platform/journal.h"
#include "platform/preferences.h"
#include "platform/racine.h"
#include "services/commun/credentials_service.h"
#include "services/commun/droits_session.h"
#include "services/donnees/outil_mariadb.h"
#include "services/donnees/schema_livre.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

const QString kDejaEnCours = QStringLiteral("Une sauvegarde ou restauration est déjà en cours.");
const QString kCleIntervalle = QStringLiteral("tolvane_intervalle_local");
const QString kAnnulee = QStringLiteral("Sauvegarde annulée.");
const QString kRestaurationAnnulee = QStringLiteral("Restauration annulée.");
constexpr qint64 kQueueLue = 4096;

// With --force the client goes on past a failing statement and may still end with 0: a line of its
// error output that starts with "ERROR" makes the run a failure all the same.
int codeEffectif(const ResultatOutil& r) {
    if (!r.termine) return r.code;
    if (r.code == 0 &&
        QRegularExpression(QStringLiteral("^ERROR"), QRegularExpression::MultilineOption).match(r.erreurs).hasMatch())
        return 1;
    return r.code;
}

bool estAuto(const QFileInfo& f) { return f.fileName().toLower().contains(QStringLiteral("_auto")); }

QList<QFileInfo> fichiersSql(const QString& dossier) {
    QDir d(dossier);
    if (!d.exists()) return {};
    QList<QFileInfo> r;
    for (const QFileInfo& f : d.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot))
        if (f.absoluteFilePath().toLower().endsWith(QStringLiteral(".sql")) && !f.fileName().startsWith(u'.'))
            r.append(f);
    std::stable_sort(r.begin(), r.end(),
                     [](const QFileInfo& a, const QFileInfo& b) { return a.lastModified() > b.lastModified(); });
    return r;
}

// The temporary files of dumps cut short (a power failure, a killed program): only this post's jobs
// write them and one runs at a time, so any left when a new one starts is stale. A complete dump is
// never one of them: it has its final name.
void retirerPartiels(const QString& dossier) {
    QDir d(dossier);
    const QStringList noms = d.entryList({QStringLiteral(".tolvane_*.partiel")}, QDir::Files | QDir::Hidden);
    for (const QString& n : noms) QFile::remove(d.filePath(n));
}

// Replaces `cible` by `source` in one step (same folder).
bool remplacer(const QString& source, const QString& cible) {
    return std::rename(QFile::encodeName(source).constData(), QFile::encodeName(cible).constData()) == 0;
}

void dossierPrive(const QString& chemin) {
    if (!QDir().mkpath(chemin))
        throw ErreurMetier(QStringLiteral("Dossier de sauvegarde impossible à créer : ") + chemin);
    QFile::setPermissions(chemin, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

}  // namespace

ConfigSauvegarde ConfigSauvegarde::installation() {
    ConfigSauvegarde c;
    c.outilDump = racine::mysqlBin() + QStringLiteral("/mysqldump");
    c.outilClient = racine::mysqlBin() + QStringLiteral("/mysql");
    c.dossier = racine::sauvegardes();
    c.fichierJournal = racine::logs() + QStringLiteral("/backup.log");
    c.dossierMigrations = racine::migrations();
    c.dossierSchema = racine::schema();
    return c;
}

std::optional<QString> MotsDePasseStockes::utilisateur() { return c_.userPwd(); }
std::optional<QString> MotsDePasseStockes::root() { return c_.rootPwd(); }

SauvegardeService::SauvegardeService(const SessionUtilisateur& session, SourceMotsDePasse& credentials,
                                     const Horloge& horloge, ConfigSauvegarde config, QObject* parent)
    : QObject(parent), session_(session), credentials_(credentials), horloge_(horloge), config_(std::move(config)) {}

SauvegardeService::~SauvegardeService() { dispose(); }

bool SauvegardeService::estDisponibleLocalement() const { return QFileInfo::exists(config_.outilDump); }

void SauvegardeService::init() {
    {
        QMutexLocker l(&etat_);
        intervalle_ = preferences::texte(kCleIntervalle, QStringLiteral("horaire"));
    }
    emit change();
    if (minuteur_) minuteur_->stop();
    delete minuteur_;
    minuteur_ = new QTimer(this);
    minuteur_->setInterval(60 * 1000);
    // A tick does not wait for the check of the previous one: the job flags refuse an overlap.
    connect(minuteur_, &QTimer::timeout, this, [this] {
        executeur::lancer("SauvegardeService.verifierEtSauvegarderSiNecessaire",
                          [this] { verifierEtSauvegarderSiNecessaire(); });
    });
    minuteur_->start();
    // What a restore cut short left behind goes first, before the first backup claims the job.
    executeur::lancer("SauvegardeService.verifierEtSauvegarderSiNecessaire", [this] {
        nettoyerRestesDeRestauration();
        verifierEtSauvegarderSiNecessaire();
    });
}

void SauvegardeService::dispose() {
    if (minuteur_) minuteur_->stop();
}

void SauvegardeService::definirIntervalle(const QString& cle) {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de changer la fréquence des sauvegardes"));
    {
        QMutexLocker l(&etat_);
        intervalle_ = cle;
    }
    preferences::ecrire(kCleIntervalle, cle);
    emit change();
}

QString SauvegardeService::intervalle() const {
    QMutexLocker l(&etat_);
    return intervalle_;
}

bool SauvegardeService::sauvegardeEnCours() const {
    QMutexLocker l(&etat_);
    return sauvegardeEnCours_;
}
bool SauvegardeService::restaurationEnCours() const {
    QMutexLocker l(&etat_);
    return restaurationEnCours_;
}
std::optional<QString> SauvegardeService::derniereErreur() const {
    QMutexLocker l(&etat_);
    return derniereErreur_;
}
std::optional<QDateTime> SauvegardeService::derniereSauvegarde() const {
    QMutexLocker l(&etat_);
    return derniereSauvegarde_;
}

std::optional<qint64> SauvegardeService::dureeIntervalle(const QString& cle) {
    static const QHash<QString, qint64> table{
        {QStringLiteral("5min"), 300},        {QStringLiteral("10min"), 600},
        {QStringLiteral("quart_heure"), 900}, {QStringLiteral("demi_heure"), 1800},
        {QStringLiteral("horaire"), 3600},    {QStringLiteral("3h"), 10800},
        {QStringLiteral("6h"), 21600},        {QStringLiteral("12h"), 43200},
        {QStringLiteral("quotidien"), 86400}, {QStringLiteral("hebdomadaire"), 604800}};
    if (cle == u"desactive") return std::nullopt;
    return table.value(cle, 86400);
}

QString SauvegardeService::cheminAuto() const { return config_.dossier + QStringLiteral("/tolvane_auto.sql"); }
QString SauvegardeService::cheminAutoPrecedent() const {
    return config_.dossier + QStringLiteral("/tolvane_auto_prev.sql");
}

bool SauvegardeService::_reclamer(Job job) {
    QMutexLocker l(&etat_);
    if (sauvegardeEnCours_ || restaurationEnCours_) {
        derniereErreur_ = kDejaEnCours;
        return false;
    }
    (job == Job::sauvegarde ? sauvegardeEnCours_ : restaurationEnCours_) = true;
    annulationDemandee_ = false;
    derniereErreur_.reset();
    return true;
}

void SauvegardeService::_liberer(Job job) {
    QMutexLocker l(&etat_);
    (job == Job::sauvegarde ? sauvegardeEnCours_ : restaurationEnCours_) = false;
}

void SauvegardeService::_definirErreur(const std::optional<QString>& texte) {
    QMutexLocker l(&etat_);
    derniereErreur_ = texte;
}

void SauvegardeService::annuler() {
    QMutexLocker l(&etat_);
    if (!sauvegardeEnCours_ && !restaurationEnCours_) return;
    // The running tool is ended by the job's own wait, which watches this flag.
    annulationDemandee_ = true;
}

void SauvegardeService::_autorite(LancementOutil& l) const {
    if (!config_.fichierCA.isEmpty()) {
        l.fichierCA = config_.fichierCA;
        return;
    }
    l.caPem = installation::caPem();
    if (l.caPem.isEmpty()) l.fichierCA = installation::fichierCA();
}

bool SauvegardeService::dumpEstComplet(const QString& chemin) {
    QFile f(chemin);
    if (!f.open(QIODevice::ReadOnly)) return false;
    const qint64 taille = f.size();
    if (taille <= 0) return false;
    const qint64 n = std::min(kQueueLue, taille);
    if (!f.seek(taille - n)) return false;
    const QByteArray fin = f.read(n);
    if (fin.size() != n) return false;
    return QString::fromUtf8(fin).contains(QStringLiteral("Dump completed on"));
}

void SauvegardeService::_log(const QString& message) const {
    // The log names files and failing statements: its folder and itself are this user's alone.
    const QString dossier = QFileInfo(config_.fichierJournal).absolutePath();
    if (QFileInfo::exists(dossier))
        QFile::setPermissions(dossier, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile f(config_.fichierJournal);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);  // one made before
    const QString ligne =
        QStringLiteral("[%1] %2\n").arg(horloge_.maintenant().toString(datesstockage::kInstant), message);
    f.write(ligne.toUtf8());
}

std::optional<QString> SauvegardeService::_dump(const QString& cible, const std::function<void()>& avantRemplacement) {
    if (!_reclamer(Job::sauvegarde)) {
        emit change();
        return std::nullopt;
    }
    const std::optional<QString> mdp = credentials_.utilisateur();
    if (!mdp || mdp->isEmpty()) {
        _liberer(Job::sauvegarde);
        _definirErreur(QStringLiteral("Identifiants de connexion introuvables — réinstallez ou contactez le support."));
        emit change();
        return std::nullopt;
    }
    emit change();

    // The tool writes into a temporary file beside the target; the target is replaced only by a
    // complete dump, so a failure never costs the previous file of that name.
    QString partiel;
    std::optional<QString> resultat;
    try {
        dossierPrive(config_.dossier);
        retirerPartiels(config_.dossier);
        {
            QTemporaryFile t(config_.dossier + QStringLiteral("/.") + QFileInfo(cible).fileName() +
                             QStringLiteral(".XXXXXX.partiel"));
            t.setAutoRemove(false);
            if (!t.open())
                throw ErreurMetier(QStringLiteral("Fichier de sauvegarde impossible à créer : ") + t.errorString());
            partiel = t.fileName();  // QTemporaryFile makes it 0600
        }
        LancementOutil l;
        l.programme = config_.outilDump;
        l.motDePasse = *mdp;
        l.hote = config_.hote;
        l.port = unsigned(config_.port);
        _autorite(l);
        l.arguments = {QStringLiteral("-u"),
                       QStringLiteral("tolvane_user"),
                       QStringLiteral("-h"),
                       config_.hote,
                       QStringLiteral("--port=%1").arg(config_.port),
                       QStringLiteral("--single-transaction"),
                       QStringLiteral("--routines"),
                       QStringLiteral("--triggers"),
                       QStringLiteral("--default-character-set=utf8mb4"),
                       QStringLiteral("--max_allowed_packet=256M"),
                       QStringLiteral("--result-file=") + partiel,
                       config_.base};
        l.annulation = &annulationDemandee_;
        l.demarre = surDemarrage_;
        const ResultatOutil r = executerOutil(l);
        _liberer(Job::sauvegarde);
        if (annulationDemandee_) {
            _definirErreur(kAnnulee);
            _log(QStringLiteral("Sauvegarde annulée par l'utilisateur"));
        } else if (!r.termine || r.code != 0) {
            _definirErreur(QStringLiteral("Échec mysqldump (code %1)").arg(r.code));
            _log(QStringLiteral("ERREUR mysqldump: ") + r.erreurs.trimmed());
        } else if (dumpEstComplet(partiel)) {
            if (avantRemplacement) avantRemplacement();
            if (!remplacer(partiel, cible))
                throw ErreurMetier(QStringLiteral("Impossible de renommer la sauvegarde en ") + cible);
            partiel.clear();
            QMutexLocker m(&etat_);
            derniereSauvegarde_ = horloge_.maintenant();
            derniereErreur_.reset();
            resultat = cible;
        } else {
            _definirErreur(
                QStringLiteral("Sauvegarde interrompue en cours de route (connexion au serveur coupée) — "
                               "fichier incomplet, ignoré."));
            _log(QStringLiteral("ERREUR sauvegarde incomplète (pas de marqueur de fin) : ") + cible);
        }
        if (resultat) _log(QStringLiteral("Sauvegarde réussie: ") + cible);
    } catch (const std::exception& e) {
        _liberer(Job::sauvegarde);
        const QString texte = texteErreur(e);
        _definirErreur(annulationDemandee_ ? kAnnulee : texte);
        _log(QStringLiteral("EXCEPTION dump: ") + texte);
        journal::erreur("SauvegardeService.dump", texte);
        resultat.reset();
    }
    if (!partiel.isEmpty()) QFile::remove(partiel);
    emit change();
    return resultat;
}

bool SauvegardeService::sauvegarderAuto() {
    // The rotation runs once the new dump is complete, just before it takes the automatic name.
    const QString autoCourant = cheminAuto();
    const QString precedent = cheminAutoPrecedent();
    return _dump(autoCourant,
                 [&] {
                     if (!QFileInfo::exists(autoCourant)) return;
                     QFile::remove(precedent);
                     if (!remplacer(autoCourant, precedent)) QFile::copy(autoCourant, precedent);
                 })
        .has_value();
}

std::optional<QString> SauvegardeService::sauvegarderMaintenant() {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de faire une sauvegarde"));
    return sauvegarderPourLePoste();
}

std::optional<QString> SauvegardeService::sauvegarderPourLePoste() {
    const QString cible = config_.dossier + QStringLiteral("/tolvane_") +
                          horloge_.maintenant().toString(datesstockage::kMomentFichier) + QStringLiteral(".sql");
    const std::optional<QString> r = _dump(cible);
    if (r) nettoyerVieilles();
    return r;
}

QList<QFileInfo> SauvegardeService::listeSauvegardes() const { return fichiersSql(config_.dossier); }

void SauvegardeService::nettoyerVieilles() {
    QList<QFileInfo> manuelles;
    for (const QFileInfo& f : fichiersSql(config_.dossier))
        if (!estAuto(f)) manuelles.append(f);
    for (qsizetype i = kManuellesGardees; i < manuelles.size(); ++i) QFile::remove(manuelles[i].absoluteFilePath());
}

void SauvegardeService::supprimer(const QString& chemin) {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de supprimer une sauvegarde"));
    QFile f(chemin);
    if (!f.exists()) return;
    if (!f.remove()) throw ErreurMetier(QStringLiteral("Suppression impossible : ") + f.errorString());
}

void SauvegardeService::supprimerTout() {
    droits::exiger(session_, Droit::sauvegarde, QStringLiteral("de supprimer une sauvegarde"));
    for (const QFileInfo& f : listeSauvegardes()) QFile::remove(f.absoluteFilePath());
}

void SauvegardeService::verifierEtSauvegarderSiNecessaire() {
    if (!estDisponibleLocalement()) return;
    const std::optional<qint64> duree = dureeIntervalle(intervalle());
    if (!duree) return;
    const std::optional<QDateTime> derniere = derniereSauvegarde();
    if (derniere && derniere->secsTo(horloge_.maintenant()) < *duree) return;
    (void)sauvegarderAuto();
}

namespace {

// What the restore account may do, on its staging database only: load a dump of the shop (tables, rows,
// keys, procedures, triggers, views), never grant, never make an event, never touch another database,
// an account or a file. The shop's own dumps carry no event.
const QString kDroitsRestauration = QStringLiteral(
    "SELECT, INSERT, UPDATE, DELETE, CREATE, DROP, INDEX, ALTER, REFERENCES, CREATE TEMPORARY TABLES, LOCK TABLES, "
    "EXECUTE, CREATE VIEW, SHOW VIEW, CREATE ROUTINE, ALTER ROUTINE, TRIGGER");
// The account's host: the restore runs on the server post, over its loopback address.
const QString kHoteRestauration = QStringLiteral("127.0.0.1");
const QString kDonneesIntactes = QStringLiteral(" Les données de la boutique n'ont pas été modifiées.");

QString motDePasseJetable() {
    static const char kSignes[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString m;
    for (int i = 0; i < 32; ++i) m += QLatin1Char(kSignes[QRandomGenerator::system()->bounded(62)]);
    return m;
}

QString identifiant(const QString& nom) { return u'`' + QString(nom).replace(u'`', QStringLiteral("``")) + u'`'; }

// A database name in a grant is a pattern, where `_` and `%` stand for any character.
QString motifDeBase(const QString& nom) {
    QString m = nom;
    m.replace(u'\\', QStringLiteral("\\\\")).replace(u'_', QStringLiteral("\\_")).replace(u'%', QStringLiteral("\\%"));
    return identifiant(m);
}

// The client echoes the failing statement after each error (rows, hashes, a password): the log keeps
// only the "ERROR nnnn (state) at line N" of each.
QString erreursDuClient(const QString& erreurs) {
    static const QRegularExpression erreur(QStringLiteral("^ERROR \\d+ \\(\\w+\\)(?: at line \\d+)?"),
                                           QRegularExpression::MultilineOption);
    QStringList lignes;
    for (auto it = erreur.globalMatch(erreurs); it.hasNext();) lignes << it.next().captured(0);
    return lignes.join(QStringLiteral(" | "));
}

// A dump names the creator of each procedure, trigger and view (DEFINER=`root`@`localhost`), and only an
// account holding SET USER may create an object in another's name: each object of the file is created
// in the restore account's name instead. Only the opening of a line is looked at, where the dump tool
// writes these clauses; one elsewhere is refused by the server.
void definisseurCourant(QByteArray& debut) {
    if (!debut.startsWith("CREATE") && !debut.startsWith("/*!50")) return;
    static const QRegularExpression definisseur(
        QStringLiteral("DEFINER=(?:`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[A-Za-z0-9_.%$-]+)"
                       "@(?:`(?:[^`]|``)*`|'(?:[^'\\\\]|\\\\.|'')*'|[A-Za-z0-9_.%:-]+)"));
    // Latin-1 keeps one character per byte: the match's offsets are the bytes'.
    const QRegularExpressionMatch m = definisseur.match(QString::fromLatin1(debut.left(4096)));
    if (m.hasMatch()) debut.replace(m.capturedStart(), m.capturedLength(), "DEFINER=CURRENT_USER");
}

// The server refused a statement of the file for want of a right the restore account does not hold:
// creating an account, granting, an event, writing or reading the server's or the post's files (LOAD
// DATA LOCAL), another database.
bool demandeUnDroitDuServeur(const ResultatOutil& r) {
    static const QRegularExpression refus(
        QStringLiteral("^ERROR (1044|1045|1142|1143|1148|1227|1290|1370|1410|2068|4166) \\(\\w+\\) at line \\d+"),
        QRegularExpression::MultilineOption);
    return refus.match(r.erreurs).hasMatch();
}

// An object of a database, as the server lists it.
struct ObjetBase {
    QString genre;  // TABLE (a base table), PROCEDURE, FUNCTION, TRIGGER, EVENT, VIEW
    QString nom;
};

// Routine, event and trigger names compare without case, as the server compares them.
QString cleObjet(const QString& genre, const QString& nom) {
    return genre + u'\n' + (genre == u"TABLE" || genre == u"VIEW" ? nom : nom.toLower());
}

}  // namespace

QString SauvegardeService::_compteRestauration() const {
    // The staging databases are named after the shop's and must fit the server's 64 characters.
    static const QRegularExpression nom(QStringLiteral("^[A-Za-z0-9_]{1,51}$"));
    if (!nom.match(config_.base).hasMatch())
        throw ErreurMetier(QStringLiteral("Nom de base invalide : ") + config_.base);
    return config_.base + QStringLiteral("_restauration");
}

// The restore account's own database, where the file is loaded.
QString SauvegardeService::_baseDeChargement() const { return _compteRestauration(); }

// Where the shop's tables go when the staged ones take their place, dropped at once.
QString SauvegardeService::_baseRemplacee() const {
    (void)_compteRestauration();
    return config_.base + QStringLiteral("_remplacee");
}

LancementOutil SauvegardeService::_client(const Compte& compte, const QStringList& arguments) const {
    LancementOutil l;
    l.programme = config_.outilClient;
    l.motDePasse = compte.motDePasse;
    l.hote = config_.hote;
    l.port = unsigned(config_.port);
    _autorite(l);
    // No LOAD DATA LOCAL: the server would have the client send it any file of this post. An argument,
    // not an option file's line: the dump tool reads the same [client] group and refuses it there.
    l.arguments = QStringList{QStringLiteral("-u"),
                              compte.utilisateur,
                              QStringLiteral("-h"),
                              config_.hote,
                              QStringLiteral("--port=%1").arg(config_.port),
                              QStringLiteral("--local-infile=0")} +
                  arguments;
    l.demarre = surDemarrage_;
    return l;
}

bool SauvegardeService::_executerRoot(const QString& motDePasseRoot, const QString& script, const QString& quoi) {
    LancementOutil l = _client({QStringLiteral("root"), motDePasseRoot}, {config_.base});
    l.texteEntree = script.toUtf8();
    const ResultatOutil r = executerOutil(l);
    if (r.termine && codeEffectif(r) == 0) return true;
    _log(QStringLiteral("ERREUR %1: ").arg(quoi) + erreursDuClient(r.erreurs));
    return false;
}

void SauvegardeService::_retirerBasesDeTravail(const QString& motDePasseRoot) {
    try {
        (void)_executerRoot(motDePasseRoot,
                            QStringLiteral("DROP DATABASE IF EXISTS %1;\nDROP DATABASE IF EXISTS %2;\n")
                                .arg(identifiant(_baseDeChargement()), identifiant(_baseRemplacee())),
                            QStringLiteral("retrait des bases de restauration"));
    } catch (const std::exception& e) {
        journal::erreur("SauvegardeService._retirerBasesDeTravail", e);
    }
}

SauvegardeService::Compte SauvegardeService::_ouvrirCompteRestauration(const QString& motDePasseRoot) {
    const Compte compte{_compteRestauration(), motDePasseJetable()};
    const QString qui = QStringLiteral("'%1'@'%2'").arg(compte.utilisateur, kHoteRestauration);
    const QString mdp = QStringLiteral("'%1'").arg(compte.motDePasse);
    const QString charge = identifiant(_baseDeChargement());
    // On the tool's standard input: the password stands in no argument. The staging database starts
    // empty, whatever a load cut short left there.
    LancementOutil l = _client({QStringLiteral("root"), motDePasseRoot}, {});
    l.texteEntree =
        QStringLiteral(
            "DROP DATABASE IF EXISTS %5;\n"
            "DROP DATABASE IF EXISTS %6;\n"
            "CREATE DATABASE %5 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;\n"
            "CREATE USER IF NOT EXISTS %1 IDENTIFIED BY %2 REQUIRE SSL;\n"
            "ALTER USER %1 IDENTIFIED BY %2 REQUIRE SSL ACCOUNT UNLOCK;\n"
            "REVOKE ALL PRIVILEGES, GRANT OPTION FROM %1;\n"
            "GRANT %3 ON %4.* TO %1;\n")
            .arg(qui, mdp, kDroitsRestauration, motifDeBase(_baseDeChargement()), charge, identifiant(_baseRemplacee()))
            .toUtf8();
    const ResultatOutil r = executerOutil(l);
    if (!r.termine || codeEffectif(r) != 0) {
        _log(QStringLiteral("ERREUR compte de restauration: ") + erreursDuClient(r.erreurs));
        throw ErreurMetier(QStringLiteral("Le compte de restauration n'a pas pu être préparé sur le serveur."));
    }
    return compte;
}

void SauvegardeService::_fermerCompteRestauration(const QString& motDePasseRoot) {
    try {
        LancementOutil l = _client({QStringLiteral("root"), motDePasseRoot}, {});
        l.texteEntree = QStringLiteral("ALTER USER IF EXISTS '%1'@'%2' IDENTIFIED BY '%3' ACCOUNT LOCK;\n")
                            .arg(_compteRestauration(), kHoteRestauration, motDePasseJetable())
                            .toUtf8();
        const ResultatOutil r = executerOutil(l);
        if (!r.termine || codeEffectif(r) != 0)
            _log(QStringLiteral("ERREUR verrouillage du compte de restauration: ") + erreursDuClient(r.erreurs));
    } catch (const std::exception& e) {
        journal::erreur("SauvegardeService._fermerCompteRestauration", e);
    }
}

void SauvegardeService::nettoyerRestesDeRestauration() {
    retirerDossiersOutilPerimes();
    if (!_reclamer(Job::restauration)) return;  // a job runs: it cleans after itself
    const auto liberer = qScopeGuard([&] { _liberer(Job::restauration); });
    const std::optional<QString> mdp = credentials_.root();
    if (!mdp || mdp->isEmpty()) return;
    _fermerCompteRestauration(*mdp);
    _retirerBasesDeTravail(*mdp);
}

QStringList SauvegardeService::objetsRetires() const {
    QMutexLocker l(&etat_);
    return objetsRetires_;
}

bool SauvegardeService::restaurer(const QString& chemin) {
    droits::exiger(session_, Droit::restauration, QStringLiteral("de restaurer une sauvegarde"));
    if (!_reclamer(Job::restauration)) {
        emit change();
        return false;
    }
    {
        QMutexLocker l(&etat_);
        objetsRetires_.clear();
    }
    const std::optional<QString> mdp = credentials_.root();
    if (!mdp || mdp->isEmpty()) {
        _liberer(Job::restauration);
        _definirErreur(QStringLiteral(
            "Identifiants root introuvables — la restauration n'est possible que sur le poste Serveur."));
        emit change();
        return false;
    }
    // A dump without its completion marker was cut short: loading it would leave a part of the data.
    if (!dumpEstComplet(chemin)) {
        _liberer(Job::restauration);
        _definirErreur(
            QStringLiteral("Fichier de sauvegarde incomplet (pas de marqueur de fin) — restauration refusée."));
        _log(QStringLiteral("ERREUR restauration refusée, fichier incomplet : ") + chemin);
        emit change();
        return false;
    }
    emit change();

    bool resultat = false;
    try {
        resultat = _restaurerFichier(chemin, *mdp);
    } catch (const std::exception& e) {
        const QString texte = texteErreur(e);
        _definirErreur(annulationDemandee_ ? kRestaurationAnnulee : texte);
        _log(QStringLiteral("EXCEPTION restauration: ") + texte);
        journal::erreur("SauvegardeService.restaurer", texte);
        resultat = false;
    }
    _liberer(Job::restauration);
    emit change();
    return resultat;
}

bool SauvegardeService::_restaurerFichier(const QString& chemin, const QString& motDePasseRoot) {
    // Read before anything moves: without the schema the installation's objects cannot be told apart.
    (void)objetsDuSchema(config_.dossierSchema);
    // Writing the schema's procedures again drops the grants on them (the pairing account's admission
    // procedures): they are read first and given back after.
    const QStringList droits = _droitsDesProcedures(motDePasseRoot);
    // Locked again and the staging databases gone whatever happens, a preparation cut halfway included.
    const auto fermer = qScopeGuard([&] {
        _fermerCompteRestauration(motDePasseRoot);
        _retirerBasesDeTravail(motDePasseRoot);
    });
    const Compte compte = _ouvrirCompteRestauration(motDePasseRoot);
    // No reconnection: a client that reconnects after a lost connection runs the statement again and
    // goes on, so a load cut by the server could still end with 0.
    LancementOutil l = _client(compte, {QStringLiteral("--sandbox"), QStringLiteral("--skip-reconnect"),
                                        QStringLiteral("--force"), _baseDeChargement()});
    l.entree = chemin;
    l.debutDeLigne = definisseurCourant;
    l.annulation = &annulationDemandee_;
    const ResultatOutil r = executerOutil(l);
    if (annulationDemandee_) {
        _definirErreur(kRestaurationAnnulee);
        _log(QStringLiteral("Restauration annulée par l'utilisateur"));
        return false;
    }
    if (r.termine && demandeUnDroitDuServeur(r)) {
        _definirErreur(
            QStringLiteral("Restauration refusée : ce fichier n'est pas une sauvegarde de la boutique (il crée des "
                           "comptes, donne des droits ou touche aux fichiers du serveur).") +
            kDonneesIntactes);
        _log(QStringLiteral("ERREUR restauration refusée, instructions hors de la base de la boutique: ") +
             erreursDuClient(r.erreurs));
        return false;
    }
    if (!r.termine || codeEffectif(r) != 0) {
        _definirErreur(QStringLiteral("Restauration échouée (code %1).").arg(codeEffectif(r)) + kDonneesIntactes);
        _log(QStringLiteral("ERREUR restauration: ") + erreursDuClient(r.erreurs));
        return false;
    }
    _log(QStringLiteral("Restauration réussie depuis ") + chemin);
    // The catch-up runs on the staged data, so the restore account never reaches the shop's database; the
    // data then take their place whatever its outcome, as the scripts it applied stay applied.
    bool resultat = _rattraperMigrations(compte, _baseDeChargement());
    if (!_remplacerTables(motDePasseRoot, droits)) {
        _definirErreur(QStringLiteral("Restauration échouée : les tables chargées n'ont pas pu remplacer celles de "
                                      "la boutique.") +
                       kDonneesIntactes);
        return false;
    }
    return resultat && !derniereErreur().has_value();
}

bool SauvegardeService::_remplacerTables(const QString& motDePasseRoot, const QStringList& droits) {
    const QList<ObjetSchema> livres = objetsDuSchema(config_.dossierSchema);
    QSet<QString> definis;
    QSet<QString> routinesLivrees;
    for (const ObjetSchema& o : livres) {
        definis.insert(cleObjet(o.genre, o.nom));
        if (o.genre == u"PROCEDURE" || o.genre == u"FUNCTION") routinesLivrees.insert(o.nom.toLower());
    }
    const QString base = config_.base;
    const QString charge = _baseDeChargement();
    const QString remplacee = _baseRemplacee();

    const auto objets = [&](const QString& b) {
        const QString requete =
            QStringLiteral(
                "SELECT 'TABLE', HEX(table_name) FROM information_schema.tables WHERE table_schema = '%1' AND "
                "table_type = 'BASE TABLE' UNION ALL SELECT routine_type, HEX(routine_name) FROM "
                "information_schema.routines WHERE routine_schema = '%1' UNION ALL SELECT 'TRIGGER', "
                "HEX(trigger_name) FROM information_schema.triggers WHERE trigger_schema = '%1' UNION ALL SELECT "
                "'EVENT', HEX(event_name) FROM information_schema.events WHERE event_schema = '%1' UNION ALL SELECT "
                "'VIEW', HEX(table_name) FROM information_schema.views WHERE table_schema = '%1'")
                .arg(b);
        // The server's catalogue may refuse a read while other bases change beside it: a plain read,
        // asked again a few times before the restore gives up.
        ResultatOutil r;
        for (int essai = 0; essai < 4; ++essai) {
            if (essai > 0) QThread::msleep(200 * essai);
            r = executerOutil(
                _client({QStringLiteral("root"), motDePasseRoot},
                        {QStringLiteral("-N"), QStringLiteral("--raw"), config_.base, QStringLiteral("-e"), requete}));
            if (r.termine && codeEffectif(r) == 0) break;
        }
        if (!r.termine || codeEffectif(r) != 0)
            throw ErreurMetier(QStringLiteral("Lecture des objets de la base impossible : ") +
                               erreursDuClient(r.erreurs));
        QList<ObjetBase> liste;
        for (const QString& ligne : r.sortie.split(u'\n', Qt::SkipEmptyParts)) {
            const QStringList champs = ligne.split(u'\t');
            if (champs.size() == 2)
                liste.append({champs[0], QString::fromUtf8(QByteArray::fromHex(champs[1].toLatin1()))});
        }
        return liste;
    };
    const QList<ObjetBase> charges = objets(charge);
    const QList<ObjetBase> actuels = objets(base);

    // The swap: the triggers first (a table cannot change database with its triggers), the shop's own
    // objects the schema does not define, then every staged table in one RENAME TABLE, which the server
    // runs whole or not at all. The staged views, routines and events stay behind and go with their
    // database.
    QStringList retires;
    QString script;
    QSet<QString> tablesActuelles;
    for (const ObjetBase& o : actuels)
        if (o.genre == u"TABLE") tablesActuelles.insert(o.nom);
    for (const ObjetBase& o : charges) {
        if (o.genre == u"TABLE") continue;
        if (!definis.contains(cleObjet(o.genre, o.nom))) retires << libelleObjet(o.genre, o.nom);
        if (o.genre == u"TRIGGER")
            script += QStringLiteral("DROP TRIGGER IF EXISTS %1.%2;\n").arg(identifiant(charge), identifiant(o.nom));
    }
    for (const ObjetBase& o : actuels) {
        if (o.genre == u"TABLE") continue;
        const bool defini = definis.contains(cleObjet(o.genre, o.nom));
        if (!defini) retires << libelleObjet(o.genre, o.nom);
        if (!defini || o.genre == u"TRIGGER")
            script += QStringLiteral("DROP %1 IF EXISTS %2.%3;\n").arg(o.genre, identifiant(base), identifiant(o.nom));
    }
    QStringList renommages;
    for (const ObjetBase& o : charges) {
        if (o.genre != u"TABLE") continue;
        if (tablesActuelles.contains(o.nom))
            renommages
                << QStringLiteral("%1.%3 TO %2.%3").arg(identifiant(base), identifiant(remplacee), identifiant(o.nom));
        renommages << QStringLiteral("%1.%3 TO %2.%3").arg(identifiant(charge), identifiant(base), identifiant(o.nom));
    }
    script += QStringLiteral("CREATE DATABASE %1;\n").arg(identifiant(remplacee));
    if (!renommages.isEmpty())
        script += QStringLiteral("RENAME TABLE ") + renommages.join(QStringLiteral(", ")) + QStringLiteral(";\n");
    const bool remplace = _executerRoot(motDePasseRoot, script, QStringLiteral("remplacement des tables"));

    // The schema's objects as the schema writes them, whatever happened above: nothing of the file's
    // and none of the shop's that the schema does not define stays.
    QString livresScript;
    for (const ObjetSchema& o : livres)
        livresScript += QStringLiteral("DROP %1 IF EXISTS %2;\nDELIMITER %3\n%4 %3\nDELIMITER ;\n")
                            .arg(o.genre, identifiant(o.nom), o.delimiteur, o.instruction);
    const bool recrees = _executerRoot(motDePasseRoot, livresScript, QStringLiteral("objets du schéma"));

    // Their grants given back, on the schema's routines only.
    QStringList rendus;
    for (const QString& d : droits) {
        const qsizetype tab = d.indexOf(u'\t');
        if (tab > 0 &&
            routinesLivrees.contains(QString::fromUtf8(QByteArray::fromHex(d.left(tab).toLatin1())).toLower()))
            rendus << d.mid(tab + 1);
    }
    const bool droitsRendus = _rendreDroits(motDePasseRoot, rendus);

    if (!retires.isEmpty()) {
        _log(QStringLiteral("Objets retirés (absents du schéma de l'installation) : ") +
             retires.join(QStringLiteral(", ")));
        QMutexLocker l(&etat_);
        objetsRetires_ = retires;
    }
    if (remplace && (!recrees || !droitsRendus))
        _definirErreur(
            QStringLiteral("Restauration réussie, mais les procédures de l'installation ou leurs droits n'ont pas pu "
                           "être rétablis — contactez le support avant d'utiliser l'application."));
    return remplace;
}

QStringList SauvegardeService::_droitsDesProcedures(const QString& motDePasseRoot) {
    const QString requete = QStringLiteral(
        "SELECT HEX(Routine_name), CONCAT('GRANT ', CONCAT_WS(', ', IF(FIND_IN_SET('Execute', Proc_priv), "
        "'EXECUTE', NULL), IF(FIND_IN_SET('Alter Routine', Proc_priv), 'ALTER ROUTINE', NULL)), ' ON ', "
        "Routine_type, ' `', REPLACE(Db, '`', '``'), '`.`', REPLACE(Routine_name, '`', '``'), '` TO ', "
        "QUOTE(User), '@', QUOTE(Host)) FROM mysql.procs_priv WHERE Db = DATABASE() AND (FIND_IN_SET('Execute', "
        "Proc_priv) OR FIND_IN_SET('Alter Routine', Proc_priv))");
    const ResultatOutil r =
        executerOutil(_client({QStringLiteral("root"), motDePasseRoot}, {QStringLiteral("-N"), QStringLiteral("--raw"),
                                                                         config_.base, QStringLiteral("-e"), requete}));
    if (!r.termine || codeEffectif(r) != 0)
        throw ErreurMetier(QStringLiteral("Lecture des droits impossible : ") + erreursDuClient(r.erreurs));
    // "<name in hex>\tGRANT …", one a line.
    QStringList droits;
    for (const QString& l : r.sortie.split(u'\n', Qt::SkipEmptyParts))
        if (l.contains(QStringLiteral("\tGRANT "))) droits << l.trimmed();
    return droits;
}

bool SauvegardeService::_rendreDroits(const QString& motDePasseRoot, const QStringList& droits) {
    if (droits.isEmpty()) return true;
    try {
        const ResultatOutil r = executerOutil(_client(
            {QStringLiteral("root"), motDePasseRoot},
            {QStringLiteral("--force"), config_.base, QStringLiteral("-e"), droits.join(QStringLiteral(";\n"))}));
        if (r.termine && codeEffectif(r) == 0) return true;
        _log(QStringLiteral("ERREUR droits des procédures après restauration: ") + erreursDuClient(r.erreurs));
    } catch (const std::exception& e) {
        journal::erreur("SauvegardeService._rendreDroits", e);
        _log(QStringLiteral("EXCEPTION droits des procédures après restauration: ") + texteErreur(e));
    }
    return false;
}

bool SauvegardeService::_rattraperMigrations(const Compte& compte, const QString& base) {
    int version = 1;
    try {
        bool ok = false;
        const int v = executerOutil(_client(compte, {QStringLiteral("-N"), base, QStringLiteral("-e"),
                                                     QStringLiteral("SELECT version FROM db_version LIMIT 1")}))
                          .sortie.trimmed()
                          .toInt(&ok);
        if (ok) version = v;
    } catch (const std::exception& e) {
        journal::erreur("SauvegardeService._rattraperMigrations", e);
        version = 1;
    }

    for (int n = version + 1; n <= kVersionSchema; ++n) {
        const QString script = config_.dossierMigrations + QStringLiteral("/migration_v%1.sql").arg(n);
        if (!QFileInfo::exists(script)) continue;
        const QString echec = QStringLiteral(
                                  "Restauration réussie, mais la mise à niveau du schéma a échoué (migration v%1) — "
                                  "contactez le support avant d'utiliser l'application.")
                                  .arg(n);
        _log(QStringLiteral("Rattrapage migration v%1 après restauration...").arg(n));
        try {
            LancementOutil s = _client(compte, {QStringLiteral("--sandbox"), QStringLiteral("--skip-reconnect"),
                                                QStringLiteral("--force"), base});
            s.entree = script;
            const ResultatOutil r = executerOutil(s);
            if (!r.termine || codeEffectif(r) != 0) {
                _log(QStringLiteral("ERREUR rattrapage migration v%1: ").arg(n) + erreursDuClient(r.erreurs));
                _definirErreur(echec);
                return false;
            }
            _log(QStringLiteral("Migration v%1 rattrapée.").arg(n));
        } catch (const std::exception& e) {
            journal::erreur("SauvegardeService._rattraperMigrations", e);
            _log(QStringLiteral("EXCEPTION rattrapage migration v%1: ").arg(n) + texteErreur(e));
            _definirErreur(echec);
            return false;
        }
    }
    return true;
}
