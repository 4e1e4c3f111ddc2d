-- bvxlsp in the real Neovim, headless: a track source and an instrument source, each
-- opened with an error; the diagnostic at its line and column, hover, a jump to a
-- definition or the references, completion. Run as:
--   nvim --headless -u NONE -i NONE --cmd "let g:bvxlsp_cmd = '...' | let g:editors = '...'"
--        -c "luafile nvim_test.lua"
local failures = 0
local function check(condition, what)
  if not condition then
    failures = failures + 1
    io.stderr:write("FAIL: " .. what .. "\n")
  end
end

local folder = vim.fn.tempname()
vim.fn.mkdir(folder, "p")
local function write(name, lines)
  vim.fn.writefile(lines, folder .. "/" .. name)
end
write("instruments.txt", { "lead", "waveform 2, 0", "{", "noteoff", "end", "}",
                           "", "pad", "tuning 1.0", "{", "end", "}" })
write("melody.txt", { "main 8", "{", "using lead", "a.4 30", "call rif", "end", "}" })
write("riff.txt", { "riff", "{", "using pad", "c.5 12 ; é", "return", "}" })
write("bvxc.project", { "bvxc '$4000' song.mus instruments.txt melody.txt riff.txt" })
vim.cmd("cd " .. folder)
vim.cmd("luafile " .. vim.g.editors .. "/nvim/bvxlsp.lua")

local function wait_for_diagnostics(buffer)
  vim.wait(10000, function() return #vim.diagnostic.get(buffer) > 0 end, 20)
  return vim.diagnostic.get(buffer)
end

local function request(buffer, method, line, character)
  local params = {
    textDocument = { uri = vim.uri_from_bufnr(buffer) },
    position = { line = line, character = character },
    context = { includeDeclaration = true },
  }
  local answers = vim.lsp.buf_request_sync(buffer, method, params, 10000) or {}
  for _, answer in pairs(answers) do
    return answer.result
  end
end

-- The track source: the call of a label no block has.
vim.cmd("edit melody.txt | setfiletype bvxctrack")
local melody = vim.api.nvim_get_current_buf()
local diagnostics = wait_for_diagnostics(melody)
check(#diagnostics == 1, "one diagnostic in the track source")
if diagnostics[1] then
  check(diagnostics[1].lnum == 4 and diagnostics[1].col == 5,
        "at line 5, column 6: " .. vim.inspect(diagnostics[1]))
  check(diagnostics[1].message:find("did you mean 'riff'", 1, true) ~= nil, "with its hint")
end
-- Mended in the buffer, not on disk: the diagnostic goes.
vim.api.nvim_buf_set_lines(melody, 4, 5, false, { "call riff" })
vim.wait(10000, function() return #vim.diagnostic.get(melody) == 0 end, 20)
check(#vim.diagnostic.get(melody) == 0, "cleared once mended in the buffer")

local hover = request(melody, "textDocument/hover", 3, 1)
local shown = hover and hover.contents.value or ""
check(shown:find("440 Hz", 1, true) and shown:find("timer setting", 1, true) and
      shown:find("30 ticks", 1, true), "note hover: " .. shown)

local places = request(melody, "textDocument/definition", 4, 6)
check(places and places[1] and vim.uri_to_fname(places[1].uri) == folder .. "/riff.txt",
      "the call's label in another track source: " .. vim.inspect(places))
if places and places[1] then
  vim.lsp.util.jump_to_location(places[1], "utf-16")
  check(vim.api.nvim_buf_get_name(0) == folder .. "/riff.txt", "jumped to riff.txt")
  check(vim.api.nvim_win_get_cursor(0)[1] == 1, "at the block's label line")
end
vim.cmd("buffer " .. melody)

local items = request(melody, "textDocument/completion", 2, 6)
local names = {}
for _, item in ipairs(items and items.items or {}) do
  table.insert(names, item.label)
end
check(table.concat(names, " ") == "lead pad", "instruments after using: " .. table.concat(names, " "))

-- The instrument source: a command that takes a number given none.
vim.cmd("edit instruments.txt | setfiletype bvxcinst")
local instruments = vim.api.nvim_get_current_buf()
vim.api.nvim_buf_set_lines(instruments, 8, 9, false, { "tuning x" })
diagnostics = wait_for_diagnostics(instruments)
check(#diagnostics >= 1 and diagnostics[1].lnum == 8, "the instrument source's error at line 9: " ..
      vim.inspect(diagnostics))
vim.api.nvim_buf_set_lines(instruments, 8, 9, false, { "tuning 1.0" })
vim.wait(10000, function() return #vim.diagnostic.get(instruments) == 0 end, 20)

hover = request(instruments, "textDocument/hover", 0, 1)
shown = hover and hover.contents.value or ""
check(shown:find("instrument `lead`", 1, true) and shown:find("bytes", 1, true),
      "instrument hover: " .. shown)
places = request(instruments, "textDocument/references", 0, 1)
check(places and #places == 2 and vim.uri_to_fname(places[2].uri) == folder .. "/melody.txt",
      "the instrument and its using: " .. vim.inspect(places))
items = request(instruments, "textDocument/completion", 3, 0)
names = {}
for _, item in ipairs(items and items.items or {}) do
  names[item.label] = true
end
check(names["noteoff"] and names["volume"], "instrument commands at a line's start")

vim.fn.delete(folder, "rf")
if failures > 0 then
  vim.cmd("cquit 1")
end
io.stdout:write("bvxlsp in Neovim: every check held\n")
vim.cmd("qall!")
