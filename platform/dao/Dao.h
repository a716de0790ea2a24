// The DAO stand-in in one include: database, workspace, table definitions,
// recordsets, exceptions and the key variant.
#pragma once

#include "DaoDatabase.h"
#include "DaoException.h"
#include "DaoRecordset.h"
#include "DaoTableDef.h"
#include "DaoTypes.h"
#include "OleVariant.h"
