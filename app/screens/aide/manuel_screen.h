#pragma once
// The manual page of the help module: a search field over the list of the manual's sections, each a
// card whose tile opens on its body rendered from Markdown. The search belongs to the page: a page
// built anew starts with an empty search.

#include "screens/aide/manuel.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

class Libelle;
class QLineEdit;
class QTextDocument;
class QToolButton;
class QVBoxLayout;

class ManuelScreen : public QWidget {
    Q_OBJECT
public:
    explicit ManuelScreen(const QString& cle = {}, QWidget* parent = nullptr);
    ~ManuelScreen() override;

    QLineEdit* champRecherche() const { return champ_; }
    QString recherche() const { return recherche_; }
    // What the page shows (tests): the titles of the cards in order, whether each tile is open, the
    // clear button, and the no-result message ("" while hidden).
    QStringList titresAffiches() const;
    QList<bool> tuilesOuvertes() const;
    bool boutonEffacerVisible() const;
    QString messageAucunResultat() const;
    // Opens or closes the tile of the card at `position` in the list shown.
    void basculerTuile(int position);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void rechercher(const QString& texte);
    void reconstruire();

    QList<ManuelSection> sections_;
    std::vector<std::unique_ptr<QTextDocument>> documents_;  // one per section, made once
    QString recherche_;
    QLineEdit* champ_;
    QToolButton* effacer_;
    QWidget* liste_;
    QWidget* zone_;
    QVBoxLayout* listeLayout_;
    Libelle* aucunResultat_;
};
