-- bvxlsp in Neovim (0.7 and later): diagnostics as you type, hover, go to definition,
-- references, completion and document symbols for bvxc's sources. Put this file in
-- ~/.config/nvim/plugin/ beside the file types of editors/vim/ (bvxcinst, bvxctrack).
-- The server is `bvxlsp` on the PATH unless vim.g.bvxlsp_cmd names another.
local client_id

local function client()
  if client_id == nil or vim.lsp.get_client_by_id(client_id) == nil then
    client_id = vim.lsp.start_client({
      name = "bvxlsp",
      cmd = { vim.g.bvxlsp_cmd or "bvxlsp" },
      root_dir = vim.fn.getcwd(),
    })
  end
  return client_id
end

vim.api.nvim_create_autocmd("FileType", {
  pattern = { "bvxcinst", "bvxctrack" },
  callback = function(args)
    vim.lsp.buf_attach_client(args.buf, client())
  end,
})
