// The class-library stand-in in one include, as the suite's sources expect it.
#pragma once

#include "AfxStringTable.h"
#include "CArchive.h"
#include "CException.h"
#include "CFile.h"
#include "CObject.h"
#include "CString.h"
#include "Collections.h"
#include "FixedAlloc.h"
#include "Types.h"
#include "COleDateTime.h"
#include "CTime.h"
#include "Colors.h"
#include "Geometry.h"
#include "Maps.h"
#include "Sync.h"
