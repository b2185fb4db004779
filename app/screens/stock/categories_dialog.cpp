/*
 * Shows the categories under an entry row and lets the user add or delete them through two
 * functions supplied by the caller. Both requests take the same path: record that the work is
 * running, call the function with a callback, and let that callback clear the mark and bring cats_
 * and the display up to date. The list is rebuilt from cats_ rather than patched row by row.
 * ajout_ swaps the add button for a spinner, and enSuppression_ does the same for the bins of
 * single rows.
 */
#include "screens/stock/categories_dialog.h"

#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

CategoriesDialog::CategoriesDialog(QWidget* contexte, QList<StockCategorie> categories, AddCategorie ajouter,
                                   DeleteCategorie supprimer)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 340)),
      cats_(std::move(categories)),
      ajouter_(std::move(ajouter)),
      supprimer_(std::move(supprimer)) {
    setObjectName(QStringLiteral("CategoriesDialog"));
    definirTitre(icones::categorie, QStringLiteral("Catégories"));

    auto* ligneEntree = new QWidget(carte());
    auto* h = new QHBoxLayout(ligneEntree);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* colonne = new QVBoxLayout();
    colonne->setSpacing(4);
    entree_ = new QLineEdit(ligneEntree);
    entree_->setObjectName(QStringLiteral("nouvelleCategorie"));
    entree_->setMaxLength(100);  // categories.nom
    entree_->setPlaceholderText(QStringLiteral("Nouvelle catégorie…"));
    erreur_ = new QLabel(ligneEntree);
    erreur_->setProperty("role", "erreurChamp");
    erreur_->hide();
    colonne->addWidget(entree_);
    colonne->addWidget(erreur_);
    h->addLayout(colonne, 1);
    boutonAjout_ = new QToolButton(ligneEntree);
    boutonAjout_->setObjectName(QStringLiteral("ajouterCategorie"));
    boutonAjout_->setProperty("variante", "icone");
    boutonAjout_->setToolTip(QStringLiteral("Ajouter"));
    boutonAjout_->setIcon(icones::icone(icones::ajouterCercle, RoleCouleur::titre));
    boutonAjout_->setIconSize(QSize(30, 30));
    // Shares the row with the button; majAjout() keeps one of the two visible, so the spinner
    // takes the button's place.
    anneauAjout_ = new Indicateur(20, {}, ligneEntree);
    anneauAjout_->hide();
    h->addWidget(boutonAjout_, 0, Qt::AlignTop);
    h->addWidget(anneauAjout_, 0, Qt::AlignTop);
    contenu()->addWidget(ligneEntree);

    auto* separateur = new QFrame(carte());
    separateur->setFixedHeight(1);
    separateur->setProperty("filetStock", true);
    contenu()->addWidget(separateur);

    auto* defil = miseenpage::zoneDefilante(nullptr, carte(), Qt::ScrollBarAsNeeded);
    defil->setMaximumHeight(300);
    liste_ = new QWidget(defil);
    lignes_ = new QVBoxLayout(liste_);
    lignes_->setContentsMargins(0, 0, 4, 0);
    lignes_->setSpacing(2);
    defil->setWidget(liste_);
    contenu()->addWidget(defil);

    auto* fermerBouton = new QPushButton(QStringLiteral("Fermer"), carte());
    fermerBouton->setProperty("variante", "texte");
    connect(fermerBouton, &QPushButton::clicked, this, [this] { fermer(0); });
    ajouterAction(fermerBouton);

    connect(boutonAjout_, &QToolButton::clicked, this, &CategoriesDialog::_add);
    // Enter adds even while an addition runs.
    connect(entree_, &QLineEdit::returnPressed, this, &CategoriesDialog::_add);
    redessinerListe();
}

// _add() hides the label without clearing its text, so the hidden flag tells whether the error
// still stands. isHidden() reads that explicit flag and is right even before the dialog itself is
// shown.
QString CategoriesDialog::texteErreur() const { return erreur_->isHidden() ? QString() : erreur_->text(); }

void CategoriesDialog::majAjout() {
    boutonAjout_->setVisible(!ajout_);
    anneauAjout_->setVisible(ajout_);
}

// A name of nothing but spaces trims to empty and returns before any state changes, so an earlier
// error stays on display.
void CategoriesDialog::_add() {
    const QString nom = entree_->text().trimmed();
    if (nom.isEmpty()) return;
    ajout_ = true;
    erreur_->hide();
    majAjout();
    QPointer<CategoriesDialog> garde(this);
    ajouter_(nom, [garde, nom](bool ok, const QString& refus) {
        // The pointer is null once the dialog is destroyed; estFerme() covers one that is closed
        // but not yet destroyed.
        if (!garde || garde->estFerme()) return;
        if (ok) {
            garde->cats_.push_back({-1, nom});
            // QString's < compares code units, so capitals come before lower case: "Vins" sorts
            // ahead of "eau".
            std::stable_sort(garde->cats_.begin(), garde->cats_.end(),
                             [](const StockCategorie& a, const StockCategorie& b) { return a.nom < b.nom; });
            // Cleared on success alone; a refused name stays in the field to be corrected.
            garde->entree_->clear();
            garde->redessinerListe();
        } else {
            // Without a sentence of the service's, the unique name is what refused it.
            garde->erreur_->setText(refus.isEmpty() ? QStringLiteral("Cette catégorie existe déjà.") : refus);
            garde->erreur_->show();
        }
        garde->ajout_ = false;
        garde->majAjout();
    });
}

void CategoriesDialog::_delete(const StockCategorie& c) {
    // id and nom are copied because the answer may come after c has gone: c can live in a bin's
    // click handler, and the redraw below schedules that bin for deletion.
    const qint64 id = c.id;
    if (id < 0) return;
    const QString nom = c.nom;
    // Must precede the redraw, which looks the id up here to put a spinner in place of the bin.
    enSuppression_.insert(id);
    redessinerListe();
    QPointer<CategoriesDialog> garde(this);
    supprimer_(id, nom, [garde, id, nom](SuppressionCategorie r) {
        if (!garde || garde->estFerme()) return;
        garde->enSuppression_.remove(id);
        if (r.ok) {
            // Matching by id is enough: negative ids returned early, so rows sharing -1 are never
            // caught by this removal.
            garde->cats_.removeIf([id](const StockCategorie& x) { return x.id == id; });
        } else if (r.enUsage) {
            BarreMessage::avertissement(
                garde->parentWidget(),
                QStringLiteral("\"%1\" est utilisée par des produits — impossible de supprimer.").arg(nom));
        }
        garde->redessinerListe();
    });
}

void CategoriesDialog::redessinerListe() {
    while (QLayoutItem* i = lignes_->takeAt(0)) {
        // The stretch item has no widget, hence the test. deleteLater() is needed because a click
        // on a bin leads here through _delete(), and deleting that bin at once would destroy the
        // sender while its signal is still running.
        if (i->widget()) i->widget()->deleteLater();
        delete i;
    }
    if (cats_.isEmpty()) {
        auto* vide = new QLabel(QStringLiteral("Aucune catégorie"), liste_);
        vide->setObjectName(QStringLiteral("aucuneCategorie"));
        vide->setAlignment(Qt::AlignCenter);
        vide->setProperty("role", "secondaire");
        vide->setMinimumHeight(48);
        lignes_->addWidget(vide);
        return;
    }
    for (const StockCategorie& c : cats_) {
        auto* ligne = new QWidget(liste_);
        ligne->setObjectName(QStringLiteral("ligneCategorie"));
        ligne->setProperty("nom", c.nom);
        auto* h = new QHBoxLayout(ligne);
        h->setContentsMargins(4, 2, 0, 2);
        h->setSpacing(10);
        auto* icone = new QLabel(ligne);
        icones::poser(icone, icones::etiquette, RoleCouleur::texteSecondaire, 18);
        h->addWidget(icone);
        h->addWidget(new QLabel(c.nom, ligne), 1);
        if (enSuppression_.contains(c.id)) {
            h->addWidget(new Indicateur(RoleCouleur::erreur, 18, ligne));
        } else {
            auto* bin = new QToolButton(ligne);
            bin->setObjectName(QStringLiteral("supprimerCategorie"));
            bin->setProperty("variante", "icone");
            bin->setToolTip(QStringLiteral("Supprimer"));
            bin->setIcon(icones::icone(icones::corbeille, RoleCouleur::erreur));
            bin->setIconSize(QSize(20, 20));
            // c is captured by value: the loop variable refers into cats_, which later additions
            // and deletions change.
            connect(bin, &QToolButton::clicked, this, [this, c] { _delete(c); });
            h->addWidget(bin);
        }
        lignes_->addWidget(ligne);
    }
    // Takes the spare height so that a short list stays at the top.
    lignes_->addStretch(1);
}
