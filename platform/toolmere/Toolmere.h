// The general library in one include.
#pragma once

#include "AutoPtr.h"
#include "Conversions.h"
#include "FileUtils.h"
#include "KSCsvFile.h"
#include "KSMutex.h"
#include "KSObject.h"
#include "KSString.h"
#include "MessagePump.h"
#include "ObjectUtils.h"
#include "StringResources.h"
#include "WinThreadPlus.h"
#include "registry/KSRegAccess.h"
