#pragma once

#include <QString>

#include <memory>

class Report;

// A layout of this folder's resources, loaded; throws when it is missing or faulty.
std::unique_ptr<Report> loadAdminTestsReport(const QString& name);
