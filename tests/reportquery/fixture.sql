-- Small ERP data set for the freight statement queries; the same statements load SQLite and
-- PostgreSQL. Period of interest: March 2024, production line 10 (company 1, buys by kilogram)
-- and line 20 (company 2, buys by arroba).
insert into orvel_fis.empresa (codigo_empresa, razao_social) values (1, 'Frigorífico Um');
insert into orvel_fis.empresa (codigo_empresa, razao_social) values (2, 'Frigorífico Dois');
insert into orvel_fis.empresa (codigo_empresa, razao_social) values (3, 'Frigorífico Três');

insert into orvel_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, tipo_processo) values (10, 1, 'Bovinos Um', 1, 'M');
insert into orvel_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, tipo_processo) values (13, 1, 'Abate Um', 1, 'M');
insert into orvel_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, tipo_processo) values (11, 1, 'Antiga Um', 0, 'M');
insert into orvel_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, tipo_processo) values (12, 1, 'Desossa Um', 1, 'D');
insert into orvel_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, tipo_processo) values (20, 2, 'Linha Zeta', 1, 'M');
insert into orvel_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa, tipo_processo) values (30, 3, 'Abate Três', 1, 'M');

insert into orvel_pec.especie_gado (id_especie_gado, descricao, sexo) values (1, 'Boi', 'M');
insert into orvel_pec.especie_gado (id_especie_gado, descricao, sexo) values (2, 'Vaca', 'F');
insert into orvel_pec.tipificacao_gado (id_tipificacao_gado, descricao) values (1, 'Padrão');

insert into orvel_pec.parametros (codigo_empresa, aliquota_funrural) values (1, 1.5);
insert into orvel_pec.parametros (codigo_empresa, aliquota_funrural) values (2, 2.0);
-- Company 1 has no FUNDESA value for cows.
insert into orvel_pec.fundesa_especie (codigo_empresa, id_especie_gado, valor_cabeca) values (1, 1, 2.00);
insert into orvel_pec.fundesa_especie (codigo_empresa, id_especie_gado, valor_cabeca) values (2, 1, 1.50);
insert into orvel_pec.parametro_ordem_compra_gado (codigo_empresa, unidade_compra) values (1, 'KG');
insert into orvel_pec.parametro_ordem_compra_gado (codigo_empresa, unidade_compra) values (2, 'AR');

insert into orvel_ven.entidade (id_entidade, codigo_entidade, nome) values (101, 1001, 'João Criador');
insert into orvel_ven.entidade (id_entidade, codigo_entidade, nome) values (102, 1002, 'Maria Pecuária');
insert into orvel_ven.entidade (id_entidade, codigo_entidade, nome) values (103, 1003, 'Pedro Assessor');
insert into orvel_ven.entidade (id_entidade, codigo_entidade, nome) values (201, 5001, 'Transportes Rápido');
insert into orvel_ven.entidade (id_entidade, codigo_entidade, nome) values (202, 5002, 'Transportes Lento');
insert into orvel_mat.fornecedor (codigo_fornecedor, razao_social) values (5001, 'Transportes Rápido Ltda');
insert into orvel_mat.fornecedor (codigo_fornecedor, razao_social) values (5002, 'Transportes Lento Ltda');
insert into orvel_fin.cidade (id_cidade, descricao, uf) values (1, 'Porto Alegre', 'RS');
insert into orvel_fin.cidade (id_cidade, descricao, uf) values (2, 'Pelotas', 'RS');

-- Orders: 1 two freight invoices; 2 dead weight, lots on two dates, a complementary invoice;
-- 3 no freight invoice; 4 lot not released; 5 lot after the period; 6 other line, arroba
-- company, lot on the period's last day; 7 not a 'P' slaughter; 8 only cows, for which
-- company 1 has no FUNDESA value.
insert into orvel_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_proprietario, id_entidade_acessor, tipo_abate, peso_morto, tipo_frete) values (1, 1, 10, 101, 103, 'P', 0, 'C');
insert into orvel_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_proprietario, id_entidade_acessor, tipo_abate, peso_morto, tipo_frete) values (2, 1, 10, 102, null, 'P', 1, 'F');
insert into orvel_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_proprietario, id_entidade_acessor, tipo_abate, peso_morto, tipo_frete) values (3, 1, 10, 101, 103, 'P', 0, 'C');
insert into orvel_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_proprietario, id_entidade_acessor, tipo_abate, peso_morto, tipo_frete) values (4, 1, 10, 102, null, 'P', 0, 'C');
insert into orvel_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_proprietario, id_entidade_acessor, tipo_abate, peso_morto, tipo_frete) values (5, 1, 10, 101, null, 'P', 0, 'C');
insert into orvel_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_proprietario, id_entidade_acessor, tipo_abate, peso_morto, tipo_frete) values (6, 2, 20, 101, null, 'P', 0, 'F');
insert into orvel_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_proprietario, id_entidade_acessor, tipo_abate, peso_morto, tipo_frete) values (7, 1, 10, 101, null, 'T', 0, 'C');
insert into orvel_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade_proprietario, id_entidade_acessor, tipo_abate, peso_morto, tipo_frete) values (8, 1, 10, 102, null, 'P', 0, 'C');

insert into orvel_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat) values (11, 1, '2024-03-05', 1, '2024-03-06');
insert into orvel_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat) values (21, 2, '2024-03-10', 1, '2024-03-11');
insert into orvel_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat) values (22, 2, '2024-03-12', 2, '2024-03-13');
insert into orvel_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat) values (31, 3, '2024-03-15', 1, '2024-03-16');
insert into orvel_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat) values (41, 4, '2024-03-20', 1, null);
insert into orvel_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat) values (51, 5, '2024-04-01', 1, '2024-04-02');
insert into orvel_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat) values (61, 6, '2024-03-31', 1, '2024-04-01');
insert into orvel_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat) values (71, 7, '2024-03-08', 1, '2024-03-09');
insert into orvel_pec.lote_abate (id_lote_abate, id_ordem_compra_gado, data, sequencia, data_liberacao_fat) values (81, 8, '2024-03-20', 1, '2024-03-21');

-- Prices. Excluded: 2 (dead-weight price on a live-weight order), 5 (live price on a
-- dead-weight order), 7 (weight 0). Lots 21 and 22 each give a FUNRURAL of 1.5045.
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (1, 11, 1, 1, 'V', 10, 5000, 4800, 10);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (2, 11, 1, 1, 'M', 10, 2600, 2500, 20);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (3, 11, 1, 2, 'V', 5, 2000, 1900, 9);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (4, 21, 1, 1, 'M', 4, 300, 10.03, 10);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (5, 21, 1, 1, 'V', 4, 1000, 990, 99);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (6, 22, 1, 1, 'M', 3, 250, 10.03, 10);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (7, 22, 1, 1, 'M', 1, 0, 100, 5);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (8, 31, 1, 1, 'V', 6, 2400, 2300, 10);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (9, 41, 1, 1, 'V', 5, 2000, 1900, 10);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (10, 51, 1, 1, 'V', 5, 2000, 1900, 10);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (11, 61, 1, 1, 'V', 2, 900, 900, 300);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (12, 71, 1, 1, 'V', 3, 1200, 1100, 10);
insert into orvel_pec.lote_abate_preco (id_lote_abate_preco, id_lote_abate, id_tipificacao_gado, id_especie_gado_nota, tipo_peso, quantidade, peso, peso_liquido, valor_unitario) values (13, 81, 1, 2, 'V', 2, 800, 760, 8);

-- Weighed animals; lot 22 has none; the ox of lot 81 does not count for its cows.
insert into orvel_pec.animal_lote_abate (id_animal, id_lote_abate, sexo, peso_vivo, peso_carcaca) values (1, 11, 'M', 480, 260);
insert into orvel_pec.animal_lote_abate (id_animal, id_lote_abate, sexo, peso_vivo, peso_carcaca) values (2, 11, 'M', 520, 280);
insert into orvel_pec.animal_lote_abate (id_animal, id_lote_abate, sexo, peso_vivo, peso_carcaca) values (3, 11, 'F', 400, 210);
insert into orvel_pec.animal_lote_abate (id_animal, id_lote_abate, sexo, peso_vivo, peso_carcaca) values (4, 21, 'M', 350, 180);
insert into orvel_pec.animal_lote_abate (id_animal, id_lote_abate, sexo, peso_vivo, peso_carcaca) values (5, 61, 'M', 450, 250);
insert into orvel_pec.animal_lote_abate (id_animal, id_lote_abate, sexo, peso_vivo, peso_carcaca) values (6, 61, 'M', 455, 240);
insert into orvel_pec.animal_lote_abate (id_animal, id_lote_abate, sexo, peso_vivo, peso_carcaca) values (7, 81, 'F', 380, 200);
insert into orvel_pec.animal_lote_abate (id_animal, id_lote_abate, sexo, peso_vivo, peso_carcaca) values (8, 81, 'M', 999, 999);

insert into orvel_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) values (1, 1);
insert into orvel_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) values (2, 2);
insert into orvel_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) values (3, 3);
insert into orvel_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) values (4, 4);
insert into orvel_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) values (5, 5);
insert into orvel_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) values (6, 6);
insert into orvel_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) values (7, 7);
insert into orvel_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) values (8, 8);
-- Order 6 has two producer invoices, both covered by freight invoice 800.
insert into orvel_pec.nota_fiscal_produtor (id_nota_fiscal_produtor, id_ordem_compra_gado) values (9, 6);
insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) values (1, 1, 10);
insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) values (2, 1, 5);
insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) values (3, 2, 4);
insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) values (4, 2, 3);
insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) values (5, 4, 5);
insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) values (6, 5, 5);
insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) values (7, 6, 2);
insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) values (8, 7, 3);
insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) values (9, 8, 2);
insert into orvel_pec.item_nota_fiscal_produtor (id_item_nota_fiscal_produtor, id_nota_fiscal_produtor, quantidade) values (10, 9, 1);

-- Freight invoices. 601 complements 600 and 520 complements 480 (so sorts before 500); 602 (other series) and 603 (other carrier) point at
-- 600 but complement nothing; 490 and 495 are half marked as complements and are no ordinary
-- invoices.
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (1, 500, 'CTE', '1', 5001, 1, 1, 1500.00, null, null);
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (2, 480, 'CTE', '1', 5002, 2, 2, 900.00, null, null);
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (3, 600, 'CTE', '2', 5001, 2, 1, 700.00, null, null);
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (4, 601, 'CTE', '2', 5001, 1, 3, 50.00, 600, '2');
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (5, 602, 'CTE', '9', 5001, 2, 1, 60.00, 600, '1');
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (6, 603, 'CTE', '2', 5002, 2, 1, 70.00, 600, '2');
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (7, 700, 'CTE', '1', 5001, 1, 1, 300.00, null, null);
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (8, 800, 'CTE', '3', 5002, 1, 1, 400.00, null, null);
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (9, 510, 'CTE', '1', 5001, 1, 1, 310.00, null, null);
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (10, 710, 'CTE', '1', 5001, 1, 1, 320.00, null, null);
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (11, 490, 'NFS', '1', 5002, 2, 2, 20.00, null, '1');
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (12, 495, 'NFS', '1', 5002, 2, 2, 25.00, 480, null);
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (13, 520, 'CTE', '1', 5002, 1, 2, 80.00, 480, '1');
insert into orvel_mat.nota_entrada (sequencial_nota_entrada, nota_entrada, especie, serie, codigo_fornecedor, origem_frete, id_modalidade_transporte, valor_total, nota_complemento, serie_complemento) values (14, 900, 'CTE', '4', 5001, 1, 1, 200.00, null, null);
-- Order 3's producer invoice is linked to no freight invoice; the complement 601 is linked to
-- the producer invoice as well.
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (1, 1);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (2, 1);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (3, 2);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (7, 4);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (8, 6);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (9, 5);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (10, 7);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (11, 1);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (12, 1);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (4, 2);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (14, 8);
insert into orvel_mat.nota_entrada_documentos (sequencial_nota_entrada, id_nota_fiscal_produtor) values (8, 9);
