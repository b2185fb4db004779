/*
 * Offers one card per kind of data that can be loaded from a CSV or Excel file, and runs the
 * chosen import as a task. A click gives the card's key to importer(), which asks for a file,
 * picks the matching service method and marks the key in enCours_ until the task ends. Different
 * kinds can therefore run at the same time, but the same kind cannot run twice. Success and
 * failure both end in afficherResultat(), a failure being wrapped in an ImportResult first.
 */
#include "screens/donnees/import_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/dialogues_systeme.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "platform/racine.h"
#include "screens/donnees/carte_action.h"
#include "screens/donnees/composants_donnees.h"
#include "screens/donnees/echanges_etat.h"
#include "services/donnees/import_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The key ties three things together: the card's object name, its entry in cartes_ and enCours_,
// and the branch taken in importer(). The two other texts are only displayed.
struct CarteImport {
    const char* cle;
    const char* titre;
    const char* description;
};
// A new entry also needs a branch in importer(); without one its card would open the file dialog
// and then do nothing.
const CarteImport kCartesImport[] = {
    {"clients", "Clients", "Colonnes : Nom, Prénom, Téléphone, Adresse, Type"},
    {"fournisseurs", "Fournisseurs", "Colonnes : Nom, Contact, Téléphone, Email, Adresse"},
    {"produits", "Produits — Stock", "Colonnes : Nom, Référence, Catégorie, Unité, Prix achat, PV standard, Stock"},
};

}  // namespace

ImportScreen::ImportScreen(DatabaseService& db, const SessionUtilisateur& session, DialoguesSysteme& dialogues,
                           const QString& cle, QWidget* parent)
    : QWidget(parent), service_(std::make_shared<ImportService>(db, session)), dialogues_(dialogues) {
    setObjectName(QStringLiteral("ImportScreen"));
    setProperty("cle", cle);
    colonne_ = donnees::colonneDefilante(this);
    reconstruire();
}

ImportScreen::~ImportScreen() = default;

void ImportScreen::reconstruire() {
    donnees::vider(colonne_);
    // The map holds plain pointers to the cards of the previous build, so it is emptied together
    // with the column.
    cartes_.clear();
    colonne_->addLayout(donnees::ligneTitre(this, icones::fichierHaut, QStringLiteral("Import CSV")));
    auto* titre = new QLabel(QStringLiteral("Import CSV"), this);
    apparence::texte(titre, 17, 700);
    colonne_->addWidget(titre);
    colonne_->addWidget(
        donnees::texte(QStringLiteral("Importez des données depuis un fichier CSV (même format que l'export)."), this,
                       13, apparence::Ton::secondaire));
    for (const CarteImport& c : kCartesImport) {
        const QString cle = QString::fromLatin1(c.cle);
        // The title and description go through fromUtf8 because they contain accents and dashes,
        // which fromLatin1 would garble; the keys are plain ASCII.
        auto* carte =
            new donnees::CarteAction(icones::fichierHaut, QString::fromUtf8(c.titre), QString::fromUtf8(c.description),
                                     QStringLiteral("Importer"), QStringLiteral("Import…"), this);
        carte->setObjectName(QStringLiteral("carte_") + cle);
        // Takes the busy look from enCours_, so a card built while its import is running still
        // shows it.
        carte->definirEnCours(enCours_.contains(cle));
        connect(carte->bouton(), &QPushButton::clicked, this, [this, cle] { importer(cle); });
        cartes_.insert(cle, carte);
        colonne_->addWidget(carte);
    }
    auto* format = new QFrame(this);
    format->setObjectName(QStringLiteral("formatAttendu"));
    auto* v = new QVBoxLayout(format);
    v->setContentsMargins(14, 12, 14, 12);
    auto* tete = new QHBoxLayout;
    auto* ic = new QLabel(format);
    icones::poser(
        ic, icones::info, [] { return donnees::accent(); }, 20);
    tete->addWidget(ic);
    auto* t = new QLabel(QStringLiteral("Format attendu"), format);
    apparence::texte(t, 14, 700);
    tete->addWidget(t, 1);
    v->addLayout(tete);
    for (const char* l :
         {"• Fichier .csv (séparateur ;, encodage UTF-8) ou .xlsx (Excel)", "• Première ligne = en-têtes de colonnes",
          "• Si la colonne ID est présente, les doublons sont ignorés"})
        v->addWidget(donnees::texte(QString::fromUtf8(l), format, 13, apparence::Ton::secondaire));
    colonne_->addWidget(format);
    colonne_->addStretch(1);
}

void ImportScreen::importer(const QString& cle) {
    // Tested before the file dialog opens, so a second click on a busy card does not even ask for
    // a file.
    if (enCours_.contains(cle)) return;
    const QString chemin =
        dialogues_.fichierAOuvrir(this, QStringLiteral("Choisir un fichier CSV ou Excel à importer"),
                                  QStringLiteral("Fichiers CSV ou Excel (*.csv *.xlsx)"), racine::exports());
    if (chemin.isEmpty()) return;
    // The task captures this copy of the pointer, not the screen, so the service lives until the
    // work is done.
    std::shared_ptr<ImportService> s = service_;
    std::function<ImportResult()> travail;
    if (cle == u"clients")
        travail = [s, chemin] { return s->importerClients(chemin); };
    else if (cle == u"fournisseurs")
        travail = [s, chemin] { return s->importerFournisseurs(chemin); };
    else if (cle == u"produits")
        travail = [s, chemin] { return s->importerProduits(chemin); };
    else
        return;
    // Marked only now, once a file is chosen and the key is known: the early returns above would
    // otherwise leave the card busy for good, as only the task's end removes the mark.
    enCours_.insert(cle);
    if (auto* c = cartes_.value(cle)) c->definirEnCours(true);
    tache::lancer(this, std::move(travail), [this, cle](tache::Issue<ImportResult> r) {
        enCours_.remove(cle);
        // The card is looked up again by its key instead of being captured, because a rebuild may
        // have replaced it. A missing key gives a null pointer, which is skipped.
        if (auto* c = cartes_.value(cle)) c->definirEnCours(false);
        if (r.ok()) {
            afficherResultat(*r);
            return;
        }
        // Only a refused right ends here: the import reports everything else in its result.
        ImportResult refus;
        refus.erreurs << r.erreur;
        afficherResultat(refus);
    });
}

// The texts and the success flag come ready from lignesResultat(); this method only lays them out.
// The opened dialog is returned to the caller, though importer() has no use for it.
DialogueSuperpose* ImportScreen::afficherResultat(const ImportResult& r) {
    const donnees::LignesResultat l = donnees::lignesResultat(r);
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 420));
    d->setObjectName(QStringLiteral("resultatImport"));
    d->definirTitre(l.succes ? icones::coche : icones::info, QStringLiteral("Résultat de l'import"),
                    l.succes ? RoleCouleur::succes : RoleCouleur::avertissement);
    // Adds one line to the dialog and names it, so that lines of the same kind can be found by
    // object name. The error lines all share the name \"erreurImport\".
    auto ligne = [d](const QString& t, apparence::Ton ton, const char* nom) {
        auto* lab = donnees::texte(t, d->carte(), 14, ton);
        lab->setObjectName(QString::fromLatin1(nom));
        d->contenu()->addWidget(lab);
    };
    ligne(l.importes, apparence::Ton::succes, "importes");
    ligne(l.ignores, apparence::Ton::avertissement, "ignores");
    // The heading and the line from l.autres appear only when there are error lines, so a clean
    // import shows just its two counts.
    if (!l.erreurs.isEmpty()) {
        auto* titre = new QLabel(QStringLiteral("Erreurs :"), d->carte());
        apparence::texte(titre, 14, 700);
        d->contenu()->addSpacing(6);
        d->contenu()->addWidget(titre);
        for (const QString& e : l.erreurs) ligne(e, apparence::Ton::erreur, "erreurImport");
        if (!l.autres.isEmpty()) ligne(l.autres, apparence::Ton::erreur, "autresErreurs");
    }
    auto* fermer = new QPushButton(QStringLiteral("Fermer"), d->carte());
    fermer->setObjectName(QStringLiteral("fermerResultat"));
    fermer->setProperty("variante", "rempli");
    connect(fermer, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(fermer);
    d->ouvrir();
    return d;
}
