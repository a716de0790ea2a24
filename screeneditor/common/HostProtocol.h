// The screen editors' way to a device's protocol driver for their property
// pages: the host answers APPN_GETPROTOCOL through the editor window's frame.
#pragma once

#include "afx/afx.h"

class CMDIChildWnd;
class CProtocolInfo;
struct SProtocolInfo;

// Asks the host for the driver of a panel's device; null without a frame. The
// protocol record (entry and display name, number) and the flags are filled
// when given. The driver stays the host's.
CProtocolInfo* AskHostForProtocol(CMDIChildWnd* frame, const char* panel, const char* device, SProtocolInfo* info,
                                  DWORD* flags);
