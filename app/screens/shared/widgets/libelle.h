#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include <functional>

// A label whose colour, size and weight are given here and kept over the application's style sheet,
// the colour asked again at every theme switch.
class Libelle : public QLabel {
    Q_OBJECT
public:
    using Couleur = std::function<QColor()>;
    Libelle(const QString& texte, double taillePx, int graisse, Couleur couleur, QWidget* parent = nullptr,
            double espacement = 0);
    void definirCouleur(Couleur c);

protected:
    void changeEvent(QEvent* e) override;

private:
    void appliquer();

    double taillePx_;
    int graisse_;
    double espacement_;
    Couleur couleur_;
};
