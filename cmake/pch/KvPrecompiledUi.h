// Headers precompiled once per user-interface library (see KvTargets.cmake):
// those of the model libraries and the common Qt Gui and Qt Widgets headers.
#pragma once
#include "KvPrecompiledModel.h"

#include <QImage>
#include <QPainter>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
