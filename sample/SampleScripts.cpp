// The sample's scripts as the compiler leaves them (source, parameter types,
// symbols and p-code with every kind of packed reference), and its recipes with
// their templates.
#include "SampleRecords.h"

#include "database/KSRecipeRec.h"
#include "database/KSRecipeTemplate.h"
#include "screenobjects/KSScriptRec.h"

namespace {

// Opcodes whose packed form carries no operand: the panel's stack operations as
// far as the sample needs them.
enum : BYTE { eLoad = 1, eStore = 2, eAdd = 3, eMultiply = 4, eReturn = 5 };

// Builds one script record through chained calls: the source text, then symbols, then p-code in
// execution order, with Done handing the record out. Nothing is compiled here. Source, symbols and
// p-code are given side by side, and whoever changes one has to bring the others into line by
// hand.
class CScriptMaker {
public:
    // The type letters must agree with the later Parameter calls, which nothing checks. In these
    // scripts "A" stands first, an Integer parameter adds "C" and a Single adds "E": Scale(Factor,
    // Gain) has "ACE", and a script without parameters has "A".
    CScriptMaker(const char* name, const char* panel, EScreenType type, const char* paramTypes)
        : m_Script(PanelRecord<CKSScriptRec>(name, panel, type))
    {
        m_Script->m_ParamTypes = CString(paramTypes);
    }

    CScriptMaker& Source(const char* text)
    {
        m_Script->m_SourceText = text;
        return *this;
    }
    // The index is the parameter's place in the declaration, counted from 1: Factor is 1 and Gain
    // 2.
    CScriptMaker& Parameter(const char* name, CKSSymbols::EKind kind, DWORD index)
    {
        CKSSymbols& symbol = Symbol(name, name, kind);
        symbol.m_ParamIndex = index;
        return *this;
    }
    // A point, script, screen or recipe the script names, and a local variable.
    CScriptMaker& Reference(const char* name, CKSSymbols::EKind kind)
    {
        Symbol(name, name, kind);
        return *this;
    }
    // Takes a place in the instruction list like any other instruction, so adding or removing one
    // shifts the targets of later jumps. Source lines count from 1.
    CScriptMaker& Line(LONG line) { return Add(new CKSIntInstr(CKSPcode::eLine, line)); }
    CScriptMaker& Op(BYTE opcode) { return Add(new CKSPcode(opcode)); }
    // The kind says where the name belongs: eSymbol1 for the script's own parameters and
    // variables, the other kinds for points, screens and recipes of the panel. The name is
    // expected to have an entry in the symbol list, which is not checked here.
    CScriptMaker& Operand(CKSPcode::EOperandKind kind, const char* name)
    {
        const CString text(name);
        auto* instruction = new CKSIntInstr(CKSPcode::eOperand, &text);
        instruction->m_OperandKind = kind;
        return Add(instruction);
    }
    // Constants are stored as float, so Number(0) becomes 0.0. Whole numbers above 16777216 would
    // not all be kept exactly.
    CScriptMaker& Number(float value)
    {
        auto* instruction = new CKSIntInstr(CKSPcode::eOperand, value);
        instruction->m_OperandKind = CKSPcode::eFloatValue;
        return Add(instruction);
    }
    CScriptMaker& Call(const char* script)
    {
        const CString text(script);
        return Add(new CKSIntInstr(CKSPcode::eCallScript, &text));
    }
    // A jump to the instruction at list position `target`.
    CScriptMaker& Jump(DWORD target) { return Add(new CKSIntInstr(CKSPcode::eJump1, target)); }

    // Ends the chain: the maker holds no script afterwards, so no further call may follow on it.
    std::unique_ptr<CKSScriptRec> Done() { return std::move(m_Script); }

private:
    // Passes the symbol to the script's list and returns a reference to it, which lets Parameter
    // set the index after the symbol has been added.
    CKSSymbols& Symbol(const char* name, const char* value, CKSSymbols::EKind kind)
    {
        auto* symbol = new CKSSymbols(name, value);
        symbol->m_Kind = kind;
        symbol->Active();
        m_Script->m_Symbols.Add(symbol);
        return *symbol;
    }
    // Appends at the tail, so the order of the chained calls is the order of the instructions and
    // fixes the positions that Jump counts.
    CScriptMaker& Add(CKSPcode* instruction)
    {
        m_Script->m_PCode.AddTail(instruction);
        return *this;
    }

    std::unique_ptr<CKSScriptRec> m_Script;
};

void AddTextPanelScripts(CSampleRecords& records)
{
    records.Add(CScriptMaker("StartUp", kSampleTextPanel, kText, "A")
                    .Source("' The start of a shift\nShiftCount = 0\nResetCounts\n")
                    .Reference("ShiftCount", CKSSymbols::ePoint)
                    .Reference("ResetCounts", CKSSymbols::eScript)
                    .Line(2).Number(0).Operand(CKSPcode::ePointRef, "ShiftCount").Op(eStore)
                    .Line(3).Call("ResetCounts")
                    .Op(eReturn)
                    .Done());
    // Reached in two ways: StartUp calls it, and the text panel's F3 key runs it.
    records.Add(CScriptMaker("ResetCounts", kSampleTextPanel, kText, "A")
                    .Source("Counter = 0\nPosition = 0\n")
                    .Reference("Counter", CKSSymbols::ePoint)
                    .Reference("Position", CKSSymbols::ePoint)
                    .Line(1).Number(0).Operand(CKSPcode::ePointRef, "Counter").Op(eStore)
                    .Line(2).Number(0).Operand(CKSPcode::ePointRef, "Position").Op(eStore)
                    .Op(eReturn)
                    .Done());
    records.Add(CScriptMaker("CountBatch", kSampleTextPanel, kText, "AC")
                    .Source("Sub CountBatch(Step As Integer)\n"
                            "  Counter = Counter + Step\n"
                            "  ShiftCount = ShiftCount + 1\n"
                            "  If Level > 90 Then GotoScreen Alarms\n"
                            "End Sub\n")
                    .Parameter("Step", CKSSymbols::eInteger, 1)
                    .Reference("Counter", CKSSymbols::ePoint)
                    .Reference("ShiftCount", CKSSymbols::ePoint)
                    .Reference("Level", CKSSymbols::ePoint)
                    .Reference("Alarms", CKSSymbols::eScreen)
                    .Line(2).Operand(CKSPcode::ePointRef, "Counter").Operand(CKSPcode::eSymbol1, "Step").Op(eAdd)
                    .Operand(CKSPcode::ePointRef, "Counter").Op(eStore)
                    .Line(3).Operand(CKSPcode::ePointRef, "ShiftCount").Number(1).Op(eAdd)
                    .Operand(CKSPcode::ePointRef, "ShiftCount").Op(eStore)
                    .Line(4).Operand(CKSPcode::ePointRef, "Level").Number(90).Jump(17)
                    .Operand(CKSPcode::eScreenRef, "Alarms")
                    .Line(5).Op(eReturn)
                    .Done());
    // The product is built from left to right: Speed and Factor are multiplied first, and their
    // result is then multiplied by Gain. With Speed 100, Factor 2 and Gain 1.5 that is 200 and
    // then 300 for SetSpeed.
    records.Add(CScriptMaker("Scale", kSampleTextPanel, kText, "ACE")
                    .Source("Sub Scale(Factor As Integer, Gain As Single)\n"
                            "  SetSpeed = Speed * Factor * Gain\n"
                            "End Sub\n")
                    .Parameter("Factor", CKSSymbols::eInteger, 1)
                    .Parameter("Gain", CKSSymbols::eSingle, 2)
                    .Reference("Speed", CKSSymbols::ePoint)
                    .Reference("SetSpeed", CKSSymbols::ePoint)
                    .Line(2).Operand(CKSPcode::ePointRef, "Speed").Operand(CKSPcode::eSymbol1, "Factor").Op(eMultiply)
                    .Operand(CKSPcode::eSymbol1, "Gain").Op(eMultiply)
                    .Operand(CKSPcode::ePointRef, "SetSpeed").Op(eStore)
                    .Op(eReturn)
                    .Done());
}

void AddGraphicPanelScripts(CSampleRecords& records)
{
    records.Add(CScriptMaker("StartUp", kSampleGraphicPanel, kGraphic, "A")
                    .Source("Setpoint = 65.0\nScale 1, 1.0\nLoadRecipe Summer\n")
                    .Reference("Setpoint", CKSSymbols::ePoint)
                    .Reference("Scale", CKSSymbols::eScript)
                    .Reference("Summer", CKSSymbols::eRecipe)
                    .Line(1).Number(65.0f).Operand(CKSPcode::ePointRef, "Setpoint").Op(eStore)
                    .Line(2).Call("Scale")
                    .Line(3).Operand(CKSPcode::eRecipeRef, "Summer")
                    .Op(eReturn)
                    .Done());
    // Caller is a variable of the script and not a point, so it is entered as a string symbol and
    // addressed through eSymbol1, just like the parameters.
    records.Add(CScriptMaker("Scale", kSampleGraphicPanel, kGraphic, "ACE")
                    .Source("Sub Scale(Factor As Integer, Gain As Single)\n"
                            "  Mixer = Flow * Factor * Gain\n"
                            "  Caller = \"Scale\"\n"
                            "End Sub\n")
                    .Parameter("Factor", CKSSymbols::eInteger, 1)
                    .Parameter("Gain", CKSSymbols::eSingle, 2)
                    .Reference("Flow", CKSSymbols::ePoint)
                    .Reference("Mixer", CKSSymbols::ePoint)
                    .Reference("Caller", CKSSymbols::eString)
                    .Line(2).Operand(CKSPcode::ePointRef, "Flow").Operand(CKSPcode::eSymbol1, "Factor").Op(eMultiply)
                    .Operand(CKSPcode::eSymbol1, "Gain").Op(eMultiply)
                    .Operand(CKSPcode::ePointRef, "Mixer").Op(eStore)
                    .Line(3).Operand(CKSPcode::eSymbol1, "Caller").Op(eStore)
                    .Op(eReturn)
                    .Done());
}

// ---- recipes ---------------------------------------------------------------------

void AddTemplate(CSampleRecords& records, const char* name, const char* panel, EScreenType type,
                 std::initializer_list<const char*> points)
{
    // Filled after it was added, which works because Add returns a reference to the stored record.
    // The order of the points matters, since recipes give their values by position.
    auto& recipeTemplate = records.Add(PanelRecord<CKSRecipeTemplate>(name, panel, type));
    for (const char* point : points)
        recipeTemplate.m_Points.AddTail(point);
}

// Values are matched to the template's points by position. BatchSmall on "Batch" thus means Level
// 20, Offset -5, Temperature 21.5 and SetSpeed 600.
void AddRecipe(CSampleRecords& records, const char* name, const char* panel, EScreenType type,
               const char* templateName, std::initializer_list<float> values)
{
    auto& recipe = records.Add(PanelRecord<CKSRecipeRec>(name, panel, type));
    recipe.m_TemplateName = templateName;
    for (float value : values)
        recipe.m_Values.AddTail(value);
    // Counted from the values given, not looked up in the template, so the caller has to pass as
    // many values as the template has points.
    recipe.m_NofPointsInTemplate = static_cast<DWORD>(values.size());
}

}  // namespace

void AddSampleScripts(CSampleRecords& records)
{
    AddTextPanelScripts(records);
    AddGraphicPanelScripts(records);
}

void AddSampleRecipes(CSampleRecords& records)
{
    // The points named here belong to the same panel as the template. As the first template is
    // added before the first recipe, the whole group of templates is written ahead of the recipes
    // that name them.
    AddTemplate(records, "Batch", kSampleTextPanel, kText, {"Level", "Offset", "Temperature", "SetSpeed"});
    AddTemplate(records, "Season", kSampleGraphicPanel, kGraphic, {"Setpoint", "Mixer"});
    AddRecipe(records, "BatchSmall", kSampleTextPanel, kText, "Batch", {20.0f, -5.0f, 21.5f, 600.0f});
    AddRecipe(records, "BatchLarge", kSampleTextPanel, kText, "Batch", {80.0f, 5.0f, 25.0f, 1200.0f});
    AddRecipe(records, "Summer", kSampleGraphicPanel, kGraphic, "Season", {55.0f, 900.0f});
    AddRecipe(records, "Winter", kSampleGraphicPanel, kGraphic, "Season", {70.0f, 600.0f});
}
