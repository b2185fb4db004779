// The program's start as a post starts it: build/out/tolvane (or $TOLVANE_BENCH_PROGRAMME) run in its
// bench mode (TOLVANE_BENCH=quitter) against the test server, each run a new process.
//   DemarrageVersConnexion  process start to the sign-in screen's first frame; each run is followed by one of
//                           the bare program below, and `rapport_fenetre_nue` is the ratio of both medians,
//                           measured on the machine as it was at the same moments
//   ConnexionVersAccueil    successful sign-in to the main page drawn (account "banc_demarrage", no register:
//                           the page says "Aucune caisse assignée")
//   ConnexionVersCaisse     the same for a cashier (account "banc_caisse", register "Banc") on to the till
//                           drawn, its products read
//                           Both at most 150 ms: what a cashier takes for the screen answering the tap.
//   BibliothequesAuDemarrage  shared objects mapped before the sign-in frame (LD_DEBUG=files), and how
//                           many of them are sound and video libraries or image-format plug-ins
//   FenetreNue              what the machine itself costs, measured the same way: a bare Qt program (this
//                           one, with --fenetre-nue) from its start to the first frame of a 480 × 600
//                           window holding one label, then from growing it to the screen's free area to
//                           that frame drawn (the sign-in's change of window)
// Needs an X server (DISPLAY; offscreen otherwise) and a Secret Service for the post's database password;
// scripts/bench starts both beside a server of its own, in a network namespace of its own:
//   unshare -n sh -c 'ip link set lo up && scripts/bench demarrage_bench --benchmark_repetitions=3'
// Times are the program's own figures ("[BENCH] <name> <ms> ms" on its log), the median over the runs; a
// run without its figure is tried again (`sans_figure` counts them) and its log printed;
// TOLVANE_BENCH_JOURNAL=1 prints each run's log.

#include "support/banc_db.h"

#include "main/mesure_demarrage.h"

#include "platform/bcrypt.h"
#include "platform/openssl_processus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <optional>

namespace {

const QString kLogin = QStringLiteral("banc_demarrage");
const QString kLoginCaisse = QStringLiteral("banc_caisse");
const QString kMotDePasse = QStringLiteral("banc-demarrage-1");

// How far a run goes: the sign-in screen, the main page after signing in, or the till of a cashier.
enum class Parcours { connexion, accueil, caisse };

struct Poste {
    QTemporaryDir dossier;
    QString ini;            // the preferences once the database password is imported, restored before each run
    QByteArray instantane;  // their content then
    QString erreur;
};

QString programme() {
    const QString p = qEnvironmentVariable("TOLVANE_BENCH_PROGRAMME");
    return p.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../out/tolvane") : p;
}

QString lireFichier(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool ecrireFichier(const QString& chemin, const QByteArray& contenu) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(contenu) == contenu.size();
}

QByteArray echapperJson(const QString& s) {
    QString e = s;
    e.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
    e.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    return e.toUtf8();
}

// One run of the program; its log (standard error), or nothing when it did not end in time.
// One run of a program in an environment of the bench's own; its log (standard error), or nothing when
// it did not end in time.
std::optional<QString> executer(const QString& chemin, const QStringList& arguments, QProcessEnvironment e,
                                int delaiMs) {
    if (!e.contains(QStringLiteral("DISPLAY")))
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess p;
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.start(chemin, arguments);
    if (!p.waitForFinished(delaiMs)) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    return QString::fromLocal8Bit(p.readAllStandardError());
}

// One run of the program; its log, or nothing when it did not end in time.
std::optional<QString> lancer(const Poste& poste, Parcours parcours, bool traceBibliotheques = false) {
    ecrireFichier(poste.ini, poste.instantane);
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.insert(QStringLiteral("TOLVANE_RACINE"), poste.dossier.filePath(QStringLiteral("racine")));
    e.insert(QStringLiteral("XDG_CONFIG_HOME"), poste.dossier.filePath(QStringLiteral("config")));
    e.insert(QStringLiteral("TOLVANE_BENCH"), QStringLiteral("quitter"));
    if (parcours != Parcours::connexion) {
        e.insert(QStringLiteral("TOLVANE_BENCH_LOGIN"), parcours == Parcours::caisse ? kLoginCaisse : kLogin);
        e.insert(QStringLiteral("TOLVANE_BENCH_MDP"), kMotDePasse);
    }
    if (parcours == Parcours::caisse) e.insert(QStringLiteral("TOLVANE_BENCH_CIBLE"), QStringLiteral("caisse"));
    if (traceBibliotheques) e.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    const auto journal = executer(programme(), {}, e, 60000);
    // TOLVANE_BENCH_JOURNAL=1: the program's own lines of each run, to see where its time goes.
    if (journal && !qEnvironmentVariableIsEmpty("TOLVANE_BENCH_JOURNAL") && !traceBibliotheques)
        std::fprintf(stderr, "%s\n", qPrintable(*journal));
    return journal;
}

std::optional<double> figure(const QString& journal, const QString& nom) {
    static const QRegularExpression ligne(QStringLiteral("\\[BENCH\\] (\\w+) ([0-9.]+) ms"));
    for (auto it = ligne.globalMatch(journal); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(1) == nom) return m.captured(2).toDouble();
    }
    return std::nullopt;
}

// The accounts the sign-in runs use.
void preparerComptes() {
    auto root = bench::connexionRoot();
    const QString hache = bcrypt::hacher(kMotDePasse).value_or(QString());
    root->executer(QStringLiteral("DELETE FROM utilisateurs WHERE login IN (:l, :c)"),
                   {{"l", kLogin}, {"c", kLoginCaisse}});
    root->executer(QStringLiteral("INSERT INTO utilisateurs (nom, prenom, login, mot_de_passe, role, actif) "
                                  "VALUES ('Banc', 'Démarrage', :l, :h, 'admin', 1)"),
                   {{"l", kLogin}, {"h", hache}});
    // The cashier's register, and a few products for the till to list.
    root->executer(QStringLiteral("DELETE FROM caisses WHERE nom = 'Banc'"));
    const qint64 caisse =
        qint64(root->executer(QStringLiteral("INSERT INTO caisses (nom, actif) VALUES ('Banc', 1)")).dernierId);
    root->executer(QStringLiteral("DELETE FROM tarifs WHERE id BETWEEN 9101 AND 9140"));
    for (int i = 1; i <= 40; ++i)
        root->executer(QStringLiteral("INSERT INTO tarifs (id, nom, pv_standard, stock_actuel) VALUES (:id, :nom, "
                                      ":prix, 1000)"),
                       {{"id", 9100 + i}, {"nom", QStringLiteral("Boisson banc %1").arg(i)}, {"prix", 250 * i}});
    root->executer(QStringLiteral("INSERT INTO utilisateurs (nom, prenom, login, mot_de_passe, role, actif, caisse_id) "
                                  "VALUES ('Banc', 'Caisse', :c, :h, 'admin', 1, :k)"),
                   {{"c", kLoginCaisse}, {"h", hache}, {"k", caisse}});
}

// The post of every run: its root folder with the shop's installation settings and the database
// passwords to import, a first run that imports them, and the account the sign-in runs use.
Poste& poste() {
    static Poste* p = [] {
        auto* n = new Poste;
        const QString racine = n->dossier.filePath(QStringLiteral("racine"));
        const QString pem = lireFichier(bench::env("TOLVANE_TEST_DB_CA"));
        if (!bench::serveurDeTest() || pem.isEmpty()) {
            n->erreur = QStringLiteral("serveur de test absent (eval \"$(scripts/db env)\")");
            return n;
        }
        QByteArray installation = "{\n";
        installation += "  \"mot_de_passe_initial\": \"admin\",\n  \"login_initial\": \"admin\",\n";
        installation +=
            "  \"mot_de_passe_pairing\": \"" + echapperJson(bench::env("TOLVANE_TEST_DB_PAIRING_PWD")) + "\",\n";
        installation += "  \"ca_pem\": \"" + echapperJson(pem) + "\"\n}\n";
        ecrireFichier(racine + QStringLiteral("/config/installation.json"), installation);
        ecrireFichier(racine + QStringLiteral("/config/db_creds.json"),
                      "{\"root_pwd\": \"" + echapperJson(bench::env("TOLVANE_TEST_DB_ROOT_PWD")) +
                          "\", \"user_pwd\": \"" + echapperJson(bench::env("TOLVANE_TEST_DB_USER_PWD")) + "\"}\n");
        try {
            preparerComptes();
        } catch (const std::exception& e) {
            n->erreur = QStringLiteral("mise en place impossible : ") + QString::fromUtf8(e.what());
            return n;
        }
        n->ini = n->dossier.filePath(QStringLiteral("config/TOLVANE/tolvane.ini"));
        const auto journal = lancer(*n, Parcours::connexion);
        if (!journal || !figure(*journal, QStringLiteral("demarrage_vers_ecran_connexion")))
            n->erreur = QStringLiteral("premier démarrage sans écran de connexion");
        QFile ini(n->ini);
        if (ini.open(QIODevice::ReadOnly)) n->instantane = ini.readAll();
        return n;
    }();
    return *p;
}

// A run that gives no figure is tried again, up to this many times in a row, and counted: a benchmark
// skipped in one repetition and not in another makes this Google Benchmark's statistics read a report
// that was never filled (its crash in ComputeStats).
constexpr int kEssais = 3;

// Runs `une` until it gives a figure, at most kEssais times; `ratees` counts the runs without one.
template <class F>
auto essayer(F&& une, int& ratees) -> decltype(une()) {
    for (int i = 0; i < kEssais; ++i) {
        if (auto f = une()) return f;
        ++ratees;
    }
    return std::nullopt;
}

// The bare program's figures: its first frame, then its growth to the screen's free area.
struct FiguresNues {
    double premiere = 0;
    double agrandie = 0;
};

std::optional<FiguresNues> fenetreNueUneFois() {
    const auto journal = executer(QCoreApplication::applicationFilePath(), {QStringLiteral("--fenetre-nue")},
                                  QProcessEnvironment::systemEnvironment(), 30000);
    const auto a = journal ? figure(*journal, QStringLiteral("fenetre_nue_premiere_image")) : std::nullopt;
    const auto b = journal ? figure(*journal, QStringLiteral("fenetre_nue_agrandie")) : std::nullopt;
    if (!a || !b) return std::nullopt;
    return FiguresNues{*a, *b};
}

// With `avecNue`, each run is followed by one of the bare program, so that both are measured on the
// machine as it is at that moment: their ratio is the figure to read on a busy machine.
void mesurer(benchmark::State& etat, Parcours parcours, const QString& nom, bool avecNue = false) {
    Poste& p = poste();
    if (!p.erreur.isEmpty()) {
        etat.SkipWithError(p.erreur.toStdString().c_str());
        return;
    }
    std::vector<double> ms, nues;
    int ratees = 0;
    for (auto _ : etat) {
        const auto f = essayer(
            [&]() -> std::optional<double> {
                const auto journal = lancer(p, parcours);
                const auto g = journal ? figure(*journal, nom) : std::nullopt;
                if (!g && journal)
                    std::fprintf(stderr, "[banc] %s sans figure :\n%s\n", qPrintable(nom), qPrintable(*journal));
                return g;
            },
            ratees);
        if (!f) {
            etat.SkipWithError(
                (QStringLiteral("pas de figure ") + nom + QStringLiteral(" (connexion refusée, trousseau absent ?)"))
                    .toStdString()
                    .c_str());
            return;
        }
        ms.push_back(*f);
        etat.SetIterationTime(*f / 1000.0);
        if (avecNue)
            if (const auto n = essayer(fenetreNueUneFois, ratees)) nues.push_back(n->premiere);
    }
    etat.counters["mediane_ms"] = bench::mediane(ms);
    etat.counters["sans_figure"] = ratees;
    if (!nues.empty()) {
        etat.counters["fenetre_nue_ms"] = bench::mediane(nues);
        etat.counters["rapport_fenetre_nue"] = bench::mediane(ms) / bench::mediane(nues);
    }
}

void DemarrageVersConnexion(benchmark::State& etat) {
    mesurer(etat, Parcours::connexion, QStringLiteral("demarrage_vers_ecran_connexion"), true);
}
BENCHMARK(DemarrageVersConnexion)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void ConnexionVersAccueil(benchmark::State& etat) {
    mesurer(etat, Parcours::accueil, QStringLiteral("connexion_vers_page_principale"));
}
BENCHMARK(ConnexionVersAccueil)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void ConnexionVersCaisse(benchmark::State& etat) {
    mesurer(etat, Parcours::caisse, QStringLiteral("connexion_vers_caisse"));
}
BENCHMARK(ConnexionVersCaisse)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BibliothequesAuDemarrage(benchmark::State& etat) {
    Poste& p = poste();
    if (!p.erreur.isEmpty()) {
        etat.SkipWithError(p.erreur.toStdString().c_str());
        return;
    }
    static const QRegularExpression son(
        QStringLiteral("Multimedia|libpulse|libFLAC|libvorbis|libopus|libmpg123|libmp3lame"));
    static const QRegularExpression format(QStringLiteral("/plugins/imageformats/"));
    struct Compte {
        int bibliotheques = 0;
        int audio = 0;
        int formats = 0;
    };
    Compte c;
    int ratees = 0;
    for (auto _ : etat) {
        const auto compte = essayer(
            [&]() -> std::optional<Compte> {
                const auto journal = lancer(p, Parcours::connexion, true);
                const qsizetype fin =
                    journal ? journal->indexOf(QStringLiteral("[BENCH] demarrage_vers_ecran_connexion")) : -1;
                if (fin < 0) return std::nullopt;
                Compte n;
                for (const QString& l : journal->left(fin).split(QLatin1Char('\n'))) {
                    const qsizetype i = l.indexOf(QStringLiteral("generating link map"));
                    if (i < 0) continue;
                    ++n.bibliotheques;
                    if (son.match(l).hasMatch()) ++n.audio;
                    if (format.match(l).hasMatch()) ++n.formats;
                }
                return n;
            },
            ratees);
        if (!compte) {
            etat.SkipWithError("pas d'écran de connexion");
            return;
        }
        c = *compte;
    }
    const int bibliotheques = c.bibliotheques, audio = c.audio, formats = c.formats;
    etat.counters["bibliotheques"] = bibliotheques;
    etat.counters["son_et_video"] = audio;
    etat.counters["formats_image"] = formats;
}
BENCHMARK(BibliothequesAuDemarrage)->Iterations(1);

// The bare program: its label reports each frame's end on the turn after its paint.
class EtiquetteNue final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* e) override {
        QLabel::paintEvent(e);
        if (peintures_++ == 0) {
            QTimer::singleShot(0, this, [this] {
                std::fprintf(stderr, "[BENCH] fenetre_nue_premiere_image %.1f ms\n", mesure::msDepuisLancement());
                const QRect libre = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
                agrandie_.start();
                setGeometry(libre);
            });
        } else if (agrandie_.isValid() && !fini_) {
            fini_ = true;
            QTimer::singleShot(0, this, [this] {
                std::fprintf(stderr, "[BENCH] fenetre_nue_agrandie %.1f ms\n", double(agrandie_.nsecsElapsed()) / 1e6);
                QCoreApplication::exit(0);
            });
        }
    }

private:
    int peintures_ = 0;
    bool fini_ = false;
    QElapsedTimer agrandie_;
};

int fenetreNue(int argc, char** argv) {
    QApplication app(argc, argv);
    EtiquetteNue etiquette(QStringLiteral("Connexion"));
    etiquette.setAlignment(Qt::AlignCenter);
    etiquette.resize(480, 600);
    etiquette.show();
    return app.exec();
}

void FenetreNue(benchmark::State& etat) {
    std::vector<double> premiere, agrandie;
    int ratees = 0;
    for (auto _ : etat) {
        const auto f = essayer(fenetreNueUneFois, ratees);
        if (!f) {
            etat.SkipWithError("pas de figure de la fenêtre nue");
            return;
        }
        premiere.push_back(f->premiere);
        agrandie.push_back(f->agrandie);
        etat.SetIterationTime(f->premiere / 1000.0);
    }
    etat.counters["premiere_image_ms"] = bench::mediane(premiere);
    etat.counters["agrandie_ms"] = bench::mediane(agrandie);
    etat.counters["sans_figure"] = ratees;
}
BENCHMARK(FenetreNue)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    opensslprocessus::preparer();
    if (argc > 1 && std::strcmp(argv[1], "--fenetre-nue") == 0) return fenetreNue(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
